/*
 * Tests the list of credit sales still to collect, from the read of the server's sales to the
 * texts shown, and the calls that collect a sale, undo a collection and assign a customer. Most
 * tests write sales to the test backend, call open() to build the flow and wait for its content,
 * then act on the flow and compare its rows with the server's sale. Collections held in the outbox
 * take part too: they hide sales the server still has as pending. The remaining tests check row
 * texts, reminder texts and payload reading on values made by hand.
 */
#include "../parties/customers_fixture.h"

#include "core/money/money.h"
#include "features/parties/data/customer_detail_flow.h"
#include "features/parties/data/receivables_flow.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// Sales are placed by their age in seconds, so 2 * kDay stands for a sale made two days before the
// clock's present time.
constexpr std::chrono::seconds kDay{86400};

class ReceivablesTest : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        membership();
    }
    void TearDown() override {
        // The flow was built on the container, so it goes before the base class tears its own
        // parts down.
        flow.reset();
        CustomersTest::TearDown();
    }

    // Call it once the sales are in place and before the helpers below, which use `flow` without a
    // check. It waits for the customers as well as the list: the sales read brings just a
    // customer_id, so a name on a row needs that second read to be finished.
    ReceivablesFlow& open() {
        flow = std::make_unique<ReceivablesFlow>(*container);
        settleUntil([&] {
            return flow->content() != ReceivablesFlow::Content::Loading &&
                   !container->read(customersProvider).isLoading();
        });
        return *flow;
    }
    // Whether the list comes to hold the sale `id` (`expected` true) or to leave it out (false).
    bool comesTo(bool expected, const QString& id) {
        return settleUntil([&] {
            const auto read = container->read(receivablesProvider);
            // While the provider is loading neither answer is accepted, so the row is judged on a
            // finished read and not on the list as it was before.
            return !read.isLoading() && (flow->row(id) != nullptr) == expected;
        });
    }
    QStringList titles() {
        QStringList list;
        for (const ReceivableRow& row : flow->rows())
            list << row.title;
        return list;
    }
    // Each page of the list is a request of its own, so a list read in three pages adds three.
    int salesReads() { return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/sales")); }

    std::unique_ptr<ReceivablesFlow> flow;
};

TEST_F(ReceivablesTest, ListsTheCreditSalesStillToCollectOldestFirstWithTheTotalOwed) {
    const QString marta = addCustomer("Marta");
    addSale(marta, 2 * kDay, 1250, "Fiado del lunes");
    addSale(std::nullopt, 5 * kDay, "480.5");
    addSale(marta, 1 * kDay, 300, nullptr, true);
    addSale(marta, 1 * kDay, 900, nullptr, false, "cancelled");
    open();

    EXPECT_EQ(flow->content(), ReceivablesFlow::Content::List);
    // The sale of five days ago comes before the one of two days ago, though it was added later.
    // It has no note, so its number, 2 as the second sale added, serves as its title.
    EXPECT_EQ(titles(), (QStringList{"Venta N.º 2", "Fiado del lunes"}));
    EXPECT_EQ(flow->rows()[1].customerName, QStringLiteral("Marta"));
    EXPECT_FALSE(flow->rows()[0].customerName.has_value());
    // 1250 + 480.5 = 1730.5: the 300 already paid and the 900 of the cancelled sale stay out.
    EXPECT_EQ(flow->total(), Decimal::parse("1730.5"));
    EXPECT_EQ(flow->totalText(), Money::cup(Decimal::parse("1730.5")));
    EXPECT_EQ(flow->countText(), QStringLiteral("2 ventas por cobrar"));
    EXPECT_EQ(flow->subtitle(), QStringLiteral("Te deben 1.730,50 CUP · 2 ventas"));

    // The read names only its columns, with the filters and order of the receivables.
    const LoggedRequest& read =
        *std::find_if(backend.requests().rbegin(), backend.requests().rend(),
                      [](const LoggedRequest& r) { return r.path == "/rest/v1/sales"; });
    // The whole query is compared as text, so a new column, another filter or a changed order of
    // parameters has to be changed here too. The limit of 500 is the page size the paging tests
    // below count on.
    EXPECT_EQ(
        read.query.toStdString(),
        "select=id%2Csale_number%2Csold_at%2Ctotal_cup%2Cnotes%2Csold_by%2Ccustomer_id&business_id=eq." +
            sstr(business()) + "&status=eq.completed&payment_status=eq.pending&order=sold_at.asc&limit=500");
}

TEST_F(ReceivablesTest, OneSaleIsCountedInTheSingular) {
    addSale(std::nullopt, 0s, 100);
    open();
    EXPECT_EQ(flow->countText(), QStringLiteral("1 venta por cobrar"));
    EXPECT_EQ(flow->subtitle(), QStringLiteral("Te deben 100 CUP · 1 venta"));
}

TEST_F(ReceivablesTest, MoreThanAPageOfPendingSalesAreAllListedAndSummed) {
    // Each sale is one second newer than the one before it, so no two share a time and a page can
    // start from the last time read.
    for (int i = 0; i < 1203; ++i)
        addSale(std::nullopt, std::chrono::seconds(5000 - i), 10);
    open();
    // A page that starts with "gte" takes in the sale at the boundary again. If it were not
    // dropped, the list would be longer than 1203 and the total above 12030.
    EXPECT_EQ(flow->rows().size(), 1203);
    EXPECT_TRUE(flow->isComplete());
    EXPECT_EQ(flow->total(), Decimal(12030));
    EXPECT_EQ(flow->totalText(), QStringLiteral("12.030 CUP"));
    // The first page gives 500 sales, the second 499 new ones after the repeated boundary sale,
    // and the third the last 204: 1203 in three reads.
    EXPECT_EQ(salesReads(), 3);
    // The later pages start at the last time read rather than at a position.
    EXPECT_TRUE(backend.requests().back().query.contains(QStringLiteral("sold_at=gte.")));
}

TEST_F(ReceivablesTest, AReadThatCannotReachTheEndSaysTheTotalIsAtLeastWhatItShows) {
    // More sales of one instant than a page holds: the reading cannot go past them.
    for (int i = 0; i < 650; ++i)
        addSale(std::nullopt, 60s, 10);
    open();
    // A second page starting at the same instant can bring nothing that moves the time forward, so
    // the list stays at one page of 500 and the other 150 sales are known only as "more".
    EXPECT_EQ(flow->rows().size(), 500);
    EXPECT_FALSE(flow->isComplete());
    // The 500 sales read come to 500 × 10 = 5000, which is a lower bound and is worded as one.
    EXPECT_EQ(flow->totalText(), QStringLiteral("Más de 5.000 CUP"));
    EXPECT_EQ(flow->countText(), QStringLiteral("Más de 500 ventas por cobrar"));
    EXPECT_EQ(flow->subtitle(), QStringLiteral("Te deben Más de 5.000 CUP · más de 500 ventas"));
}

TEST_F(ReceivablesTest, ACollectionQueuedOfflineHidesTheSaleEverywhereUntilItFails) {
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(marta, 3 * kDay, 1250);
    open();
    // A second page over the same container: it must follow the outbox just as the list does,
    // without being told by the flow that collects.
    CustomerDetailFlow detail(*container, marta);
    settleUntil([&] { return detail.salesState() == CustomerDetailFlow::SalesState::Ready; });
    ASSERT_EQ(detail.pending().size(), 1);
    ASSERT_TRUE(comesTo(true, sale));

    // The 502 stands for a server out of reach: the collection is kept in the outbox instead of
    // being reported as refused.
    backend.addFault("POST", rpcPath(QStringLiteral("collect_sale")),
                     Fault::answer(502, Json{{"message", "down"}}));
    const CollectOutcome outcome = await(flow->collect(sale));
    EXPECT_EQ(outcome.kind, CollectOutcome::Kind::Saved);
    EXPECT_EQ(outcome.message, QStringLiteral("Guardado sin conexión: se registrará al volver internet"));

    // The server still has it pending, yet neither page offers it again.
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "pending");
    EXPECT_TRUE(comesTo(false, sale));
    EXPECT_EQ(flow->content(), ReceivablesFlow::Content::Empty);
    EXPECT_TRUE(settleUntil([&] { return detail.pending().isEmpty(); }));
    EXPECT_EQ(detail.salesState(), CustomerDetailFlow::SalesState::Ready);
    // With its one pending sale hidden, the customer has nothing left to be reminded of.
    EXPECT_FALSE(detail.canRemind());

    // A collection that ends failed gives the sale back to both.
    OutboxOpChanges failed;
    // The test writes the end of the operation into the outbox itself, with no sync run. The
    // outcome's key is the id of the queued operation, which is how updateOp finds it.
    failed.status = OutboxStatus::Failed;
    failed.lastError = QStringLiteral("NOT_FOUND");
    await(db->updateOp(outcome.key, failed));
    EXPECT_TRUE(comesTo(true, sale));
    ASSERT_TRUE(settleUntil([&] { return detail.pending().size() == 1; }));
    EXPECT_EQ(detail.pending().front().id, sale);
}

TEST_F(ReceivablesTest, ACollectionInConflictStaysHidden) {
    const QString sale = addSale(std::nullopt, kDay, 500);
    open();
    backend.addFault("POST", rpcPath(QStringLiteral("collect_sale")),
                     Fault::answer(502, Json{{"message", "down"}}));
    const CollectOutcome outcome = await(flow->collect(sale));
    OutboxOpChanges conflict;
    // Unlike Failed, Conflict does not settle the matter: the collection may still stand, so
    // offering the sale again could have it collected twice.
    conflict.status = OutboxStatus::Conflict;
    await(db->updateOp(outcome.key, conflict));
    EXPECT_TRUE(comesTo(false, sale));
}

TEST_F(ReceivablesTest, QueuedCollectionsAreReadFromTheirPayloadAsJson) {
    // Builds operations in memory, without the database, since collectsInFlight needs no more than
    // their kind, status and payload.
    const auto op = [](const char* kind, OutboxStatus status, const char* payload) {
        OutboxOp made;
        made.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        made.kind = QLatin1String(kind);
        made.status = status;
        made.payload = QString::fromUtf8(payload);
        return made;
    };
    const QList<OutboxOp> ops{
        op("collect_sale", OutboxStatus::Pending, R"({"p_business":"b","p_sale":"s-1"})"),
        // Blanks, another key order and escapes are JSON all the same.
        op("collect_sale", OutboxStatus::Syncing, R"({ "p_sale" : "s-2", "p_business" : "b" })"),
        op("collect_sale", OutboxStatus::Conflict, R"({"p_business":"b","p_sale":"s\u002d3"})"),
        op("collect_sale", OutboxStatus::Failed, R"({"p_business":"b","p_sale":"s-4"})"),
        op("uncollect_sale", OutboxStatus::Pending, R"({"p_business":"b","p_sale":"s-5"})"),
        // A key that only ends like the real one is not it.
        op("collect_sale", OutboxStatus::Pending, R"({"p_business":"b","xp_sale":"s-6"})"),
        op("collect_sale", OutboxStatus::Pending, R"(not json "p_sale":"s-7")"),
    };
    const QSet<QString> sales = collectsInFlight(ops);
    EXPECT_EQ(sales, (QSet<QString>{"s-1", "s-2", "s-3"}));
}

TEST_F(ReceivablesTest, ACollectionSentThenUndoneGivesTheSaleBack) {
    const QString sale = addSale(std::nullopt, kDay, 1250);
    open();
    const CollectOutcome outcome = await(flow->collect(sale));
    // Sent means the server has answered, unlike Saved, which leaves the collection in the outbox.
    // The rest of the test needs this case, hence the ASSERT.
    ASSERT_EQ(outcome.kind, CollectOutcome::Kind::Sent);
    EXPECT_EQ(outcome.message, QStringLiteral("Cobrado: 1.250 CUP"));
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "paid");
    EXPECT_TRUE(comesTo(false, sale));

    // The undo takes the outcome of the collection, not the sale's id, so a caller has to keep
    // that outcome for as long as it offers to undo.
    const UncollectOutcome undone = await(flow->undo(outcome));
    EXPECT_EQ(undone.kind, UncollectOutcome::Kind::Reverted);
    EXPECT_EQ(undone.message, QStringLiteral("Cobro deshecho. La venta vuelve a estar por cobrar."));
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "pending");
    EXPECT_TRUE(comesTo(true, sale));
}

TEST_F(ReceivablesTest, AnUndoOfflineIsQueuedAndARefusalIsExplained) {
    const QString sale = addSale(std::nullopt, kDay, 1250);
    open();
    const CollectOutcome outcome = await(flow->collect(sale));
    ASSERT_EQ(outcome.kind, CollectOutcome::Kind::Sent);

    backend.addFault("POST", rpcPath(QStringLiteral("uncollect_sale")),
                     Fault::answer(502, Json{{"message", "down"}}), {});
    const UncollectOutcome queued = await(flow->undo(outcome));
    EXPECT_EQ(queued.kind, UncollectOutcome::Kind::Queued);
    EXPECT_EQ(queued.message, QStringLiteral("Sin conexión: el cobro se deshará al volver internet."));

    // The 502 has to go first, or it could answer the next undo in place of the refusal set up
    // below.
    backend.clearFaults();
    backend.addFault("POST", rpcPath(QStringLiteral("uncollect_sale")),
                     Fault::answer(400, Json{{"message", "UNCOLLECT_EXPIRED"}, {"code", "P0001"}}));
    // A fresh sale is used because the first one already has an undo waiting. It is added after
    // open(), so collect() is given an id the list has not shown.
    const CollectOutcome again = await(flow->collect(addSale(std::nullopt, kDay, 10)));
    const UncollectOutcome refused = await(flow->undo(again));
    EXPECT_EQ(refused.kind, UncollectOutcome::Kind::Failed);
    EXPECT_EQ(
        refused.message,
        QStringLiteral("Ya pasó el tiempo para deshacer el cobro. Pídele al administrador que lo revise."));
}

TEST_F(ReceivablesTest, TheListIsReadAgainWhenCollectionsInTheOutboxChangeInNumber) {
    addSale(std::nullopt, kDay, 100);
    open();
    // The outbox's first value must have arrived before the reads are counted; otherwise a read it
    // sets off could be taken for the one the new collection causes.
    settleUntil([&] { return container->read(unsyncedOpsProvider).hasValue(); });
    QCoreApplication::processEvents();
    container->flush();
    const int reads = salesReads();
    // The payload names a sale that is not in the list: the number of collections is what sets off
    // the new read, whether or not a row is affected.
    await(db->enqueue(OutboxOpChanges::insert(
        QStringLiteral("op-1"), business(), shop.userId, QStringLiteral("collect_sale"),
        QStringLiteral(R"({"p_business":"x","p_sale":"y"})"), clock.now(), clock.now())));
    EXPECT_TRUE(settleUntil([&] { return salesReads() == reads + 1; }));
    // Another kind of operation changes nothing here.
    await(db->enqueue(OutboxOpChanges::insert(QStringLiteral("op-2"), business(), shop.userId,
                                              QStringLiteral("adjust_inventory"), QStringLiteral("{}"),
                                              clock.now(), clock.now())));
    // There is no event to wait for when nothing should happen, so ten rounds of the event loop
    // give an unwanted read the chance to show itself.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        container->flush();
    }
    EXPECT_EQ(salesReads(), reads + 1);
}

TEST_F(ReceivablesTest, RowsShowTheirAgeAndTurnOverdueAtFifteenDays) {
    struct Case {
        std::chrono::seconds ago;
        const char* age;
        bool overdue;
    };
    const QDateTime now = clock.now();
    // Age counts full days of 24 hours: one second short of a day is still "hoy", and a sale dated
    // a day ahead, as from a clock that runs differently, is "hoy" too instead of a negative age.
    // Fourteen days is not yet overdue, fifteen is.
    for (const Case& c : {Case{0s, "hoy", false}, Case{kDay - 1s, "hoy", false},
                          Case{kDay, "hace 1 día", false}, Case{14 * kDay, "hace 14 días", false},
                          Case{15 * kDay, "hace 15 días", true}, Case{-kDay, "hoy", false}}) {
        Receivable sale;
        sale.saleNumber = 7;
        sale.soldAt = now.addSecs(-c.ago.count());
        const ReceivableRow row = ReceivablesFlow::rowFor(sale, std::nullopt, now);
        EXPECT_EQ(row.ageText, QString::fromUtf8(c.age)) << c.ago.count();
        EXPECT_EQ(row.overdue, c.overdue) << c.ago.count();
    }
}

TEST_F(ReceivablesTest, NotesTakeTheTitleAndTheNumberMovesToTheSmallLine) {
    Receivable sale = Receivable::fromJson(Json{{"id", "s"},
                                                {"sale_number", 42},
                                                {"sold_at", "2026-03-05T15:00:00.000Z"},
                                                {"total_cup", "1250.5"},
                                                {"notes", "  Cigarros  "},
                                                {"customer_id", nullptr}});
    const QDateTime now = QDateTime(QDate(2026, 3, 7), QTime(15, 0), Qt::UTC);
    // From 5 March 15:00 to 7 March 15:00 is exactly 48 hours, hence "hace 2 días". The blanks
    // around the note are trimmed before it becomes the title.
    ReceivableRow row = ReceivablesFlow::rowFor(sale, std::nullopt, now);
    EXPECT_EQ(row.title, QStringLiteral("Cigarros"));
    EXPECT_EQ(row.caption, QStringLiteral("5 mar · hace 2 días · N.º 42"));
    EXPECT_EQ(row.detail, QStringLiteral("Cigarros · N.º 42"));
    // An amount with a fraction is shown with two decimals, 1250.5 as "1.250,50", while whole
    // amounts elsewhere in these tests have none.
    EXPECT_EQ(row.amount, QStringLiteral("1.250,50 CUP"));
    EXPECT_EQ(row.assignLabel, QStringLiteral("Asignar cliente"));

    sale.notes.clear();
    sale.customerId = QStringLiteral("c");
    row = ReceivablesFlow::rowFor(sale, QStringLiteral("Marta"), now);
    EXPECT_EQ(row.title, QStringLiteral("Venta N.º 42"));
    // The number is already in the title here, so the small line does not repeat it.
    EXPECT_EQ(row.caption, QStringLiteral("5 mar · hace 2 días"));
    EXPECT_EQ(row.detail, QStringLiteral("Venta N.º 42"));
    EXPECT_EQ(row.assignLabel, QStringLiteral("Cambiar cliente"));
}

TEST_F(ReceivablesTest, TheReminderNamesTheCustomerTheShopTheAmountAndTheDay) {
    Receivable sale;
    sale.saleNumber = 12;
    sale.total = Decimal(1250);
    sale.soldAt = QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);
    // A name of blanks counts as no name: the greeting is "Hola," with no gap before the comma.
    EXPECT_EQ(reminderText(sale, QStringLiteral("Bodega La Esquina"), QStringLiteral("  ")),
              QStringLiteral(
                  "Hola, te escribo de Bodega La Esquina. Te recuerdo el pago pendiente de 1.250 CUP por "
                  "la compra del 5 de marzo (venta N.º 12). ¡Gracias!"));
    // Without a known business, shopNameOf gives "tu negocio", so the sentence still reads whole.
    EXPECT_EQ(reminderText(sale, shopNameOf(std::nullopt), QStringLiteral("Marta")),
              QStringLiteral(
                  "Hola Marta, te escribo de tu negocio. Te recuerdo el pago pendiente de 1.250 CUP por la "
                  "compra del 5 de marzo (venta N.º 12). ¡Gracias!"));
}

TEST_F(ReceivablesTest, AssigningACustomerChangesTheSaleAndTheNames) {
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(std::nullopt, kDay, 300);
    open();
    // The role changes before the assignment, which shows that a seller may do it and not just an
    // admin.
    becomeRole("seller");
    const BusinessCallOutcome assigned = await(flow->assign(sale, PickedCustomer{marta}));
    EXPECT_EQ(assigned.kind, BusinessCallOutcome::Kind::Done);
    EXPECT_EQ((*serverSaleById(sale))["customer_id"], sstr(marta));
    // The name reaches the row some time after the call is done, so it is waited for. The row
    // itself is checked first because row() gives null for a sale that is not listed.
    EXPECT_TRUE(settleUntil([&] { return flow->row(sale) && flow->row(sale)->customerName == "Marta"; }));

    // A PickedCustomer holding no id is a choice in itself, "no customer", and takes the present
    // one off the sale.
    const BusinessCallOutcome removed = await(flow->assign(sale, PickedCustomer{std::nullopt}));
    EXPECT_EQ(removed.kind, BusinessCallOutcome::Kind::Done);
    EXPECT_TRUE((*serverSaleById(sale))["customer_id"].is_null());
    // A read of the list may have followed the call, so the last request is not always the one
    // wanted; the search from the end finds the latest assignment, not the earlier one that set
    // Marta.
    const LoggedRequest& call =
        backend.requests().back().path == "/rpc/set_sale_customer"
            ? backend.requests().back()
            : *std::find_if(backend.requests().rbegin(), backend.requests().rend(),
                            [](const LoggedRequest& r) { return r.path == "/rpc/set_sale_customer"; });
    // The null is sent explicitly: p_customer must be present in the body even when the customer
    // is being removed.
    EXPECT_EQ(call.json().dump(), R"({"p_business":")" + sstr(business()) + R"(","p_sale":")" + sstr(sale) +
                                      R"(","p_customer":null})");
}

TEST_F(ReceivablesTest, AnAssignmentThatHangsGivesUpAfterFifteenSeconds) {
    const QString sale = addSale(std::nullopt, kDay, 300);
    open();
    backend.addFault("POST", rpcPath(QStringLiteral("set_sale_customer")), Fault::hanging());
    // Started without awaiting it: the answer never comes and the clock moves only when the test
    // advances it, so an await here would not return.
    auto pending =
        SharedFuture<BusinessCallOutcome>::start(flow->assign(sale, PickedCustomer{addCustomer("Marta")}));
    // The clock may move only after the request has reached the server, so that the fifteen
    // seconds are spent waiting for its answer.
    runUntil([&] {
        return backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("set_sale_customer"))) == 1;
    });
    // 14 s leaves the call waiting and one more second makes 15, which pins the limit from both
    // sides.
    clock.advance(14s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isReady());
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return pending.isReady(); }));
    EXPECT_EQ(pending.result().kind, BusinessCallOutcome::Kind::Failed);
    EXPECT_FALSE(pending.result().message.isEmpty());
}

TEST_F(ReceivablesTest, AnUnreadableListIsTheErrorState) {
    // The fault is set before open(), so the very first read fails and there is no earlier list to
    // fall back on.
    backend.addFault("GET", "/rest/v1/sales", Fault::answer(503, Json{{"message", "down"}}));
    open();
    EXPECT_EQ(flow->content(), ReceivablesFlow::Content::Error);
    // No total is claimed when nothing could be read; a zero would look like a shop to which
    // nobody owes anything.
    EXPECT_TRUE(flow->subtitle().isEmpty());
}

} // namespace
