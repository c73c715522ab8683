/*
 * Checks how a customer's page turns the customer's record, its sales and the collections still
 * queued into texts and actions. Each test writes customers and sales into the server's tables,
 * then open() builds the flow and waits for both of its reads. Actions such as collect and remove
 * are awaited for their outcome, but the reads that follow them land later, so the new state is
 * awaited with settleUntil. The record and the sales arrive separately and can disagree for a
 * while, which several tests depend on.
 */
#include "../customers_fixture.h"

#include "features/parties/data/customer_detail_flow.h"
#include "features/sales/data/receivables.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// In seconds because addSale subtracts its `ago` from the clock as a count of seconds.
constexpr std::chrono::seconds kDay{86400};

class CustomerDetailFlowTest : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        membership();
    }
    void TearDown() override {
        // The flow is built on the container, so it goes before the base class takes its own state
        // down.
        flow.reset();
        CustomersTest::TearDown();
    }
    // Opens the customer's page and waits until both its record and its sales are read.
    bool open(const QString& id) {
        // A second call replaces the earlier flow, so one test can open several customers in turn.
        // Sales that are ready are not enough: the tests dereference customer(), which is empty
        // until the record has been read as well.
        flow = std::make_unique<CustomerDetailFlow>(*container, id);
        return settleUntil(
            [&] { return flow->customer() && flow->salesState() == CustomerDetailFlow::SalesState::Ready; });
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // contents.
    QStringList ids(const QList<CustomerSale>& sales) {
        QStringList list;
        for (const CustomerSale& sale : sales)
            list << sale.id;
        return list;
    }

    // Null until open() is called.
    std::unique_ptr<CustomerDetailFlow> flow;
};

TEST_F(CustomerDetailFlowTest, SplitsTheSalesAndSummarisesTheCustomer) {
    const QString marta = addCustomer("Marta", "  +53 5 234 5678 ", 1000, "Vecina del 3");
    // The two unpaid sales make 700 + 400 = 1100, which passes the limit of 1000. The paid 200
    // counts only towards what was bought, 1300 in all.
    const QString older = addSale(marta, 4 * kDay, 700);
    const QString paid = addSale(marta, 3 * kDay, 200, nullptr, true);
    const QString newer = addSale(marta, 2 * kDay, 400);
    ASSERT_TRUE(open(marta));
    // Newest first, although the older sale was inserted first.
    EXPECT_EQ(ids(flow->pending()), (QStringList{newer, older}));
    EXPECT_EQ(ids(flow->collected()), QStringList{paid});
    EXPECT_EQ(flow->tone(), CustomerDetailFlow::Tone::OverLimit);
    EXPECT_EQ(flow->owedText(), QStringLiteral("Debe 1.100 CUP"));
    EXPECT_EQ(flow->overLimitText(), QStringLiteral("Pasa su límite de crédito (1.000 CUP)"));
    EXPECT_EQ(flow->boughtText(), QStringLiteral("Ha comprado 1.300 CUP en total"));
    // The last purchase is the sale made two days before the clock's now. It was also the third
    // inserted, hence number 3 in the subtitle below.
    EXPECT_EQ(flow->lastPurchaseText(), QStringLiteral("Última compra: 13 dic 2026"));
    EXPECT_EQ(flow->phone(), QStringLiteral("+53 5 234 5678"));
    EXPECT_EQ(flow->customer()->notes(), QStringLiteral("Vecina del 3"));
    EXPECT_EQ(customerSaleSubtitle(flow->pending().front()), QStringLiteral("13 dic 2026 · N.º 3"));
}

TEST_F(CustomerDetailFlowTest, TheCardTellsOwingFromSettled) {
    const QString owing = addCustomer("Ana", nullptr, 5000);
    // No sales and a phone of blanks only: the phone must come out empty, and a debt of zero must
    // not count as over the limit of 100.
    const QString settled = addCustomer("Luis", "   ", 100);
    addSale(owing, kDay, 300);
    ASSERT_TRUE(open(owing));
    EXPECT_EQ(flow->tone(), CustomerDetailFlow::Tone::Owing);
    EXPECT_FALSE(flow->overLimitText().has_value());

    ASSERT_TRUE(open(settled));
    EXPECT_EQ(flow->tone(), CustomerDetailFlow::Tone::Settled);
    EXPECT_EQ(flow->owedText(), QStringLiteral("Al día"));
    EXPECT_FALSE(flow->overLimitText().has_value());
    EXPECT_FALSE(flow->lastPurchaseText().has_value());
    EXPECT_TRUE(flow->phone().isEmpty());
    EXPECT_FALSE(flow->canRemind());
    EXPECT_TRUE(flow->collected().isEmpty());
}

TEST_F(CustomerDetailFlowTest, OneSaleGetsItsOwnReminderSeveralGetOneForAll) {
    const QString marta = addCustomer("Marta");
    addSale(marta, 2 * kDay, 700);
    ASSERT_TRUE(open(marta));
    ASSERT_TRUE(flow->canRemind());
    // With one pending sale the text is built from that sale's total, date and number.
    EXPECT_EQ(flow->reminderText(),
              reminderText(flow->pending().front().total, flow->pending().front().soldAt,
                           flow->pending().front().saleNumber, QStringLiteral("Bodega La Esquina"), "Marta"));
    // These sales go straight into the server's table, so the flow knows nothing of them until
    // refresh().
    addSale(marta, kDay, 100);
    addSale(marta, 0s, 50);
    flow->refresh();
    // Waits for the sales and the record's count alike, as either may land first. The total is
    // then 700 + 100 + 50 = 850.
    ASSERT_TRUE(
        settleUntil([&] { return flow->pending().size() == 3 && flow->customer()->owedCount() == 3; }));
    EXPECT_EQ(flow->reminderText(),
              QStringLiteral("Hola Marta, te escribo de Bodega La Esquina. Te recuerdo que "
                             "tienes 3 compras pendientes de pago, en total 850 CUP. ¡Gracias!"));
}

TEST_F(CustomerDetailFlowTest, TheReminderLeavesOutACollectionWaitingToBeSent) {
    const QString marta = addCustomer("Marta");
    addSale(marta, 2 * kDay, 700);
    addSale(marta, kDay, 100);
    addSale(marta, 0s, 50);
    ASSERT_TRUE(open(marta));
    ASSERT_EQ(flow->pending().size(), 3);
    // An unreachable server leaves the collection in the outbox, so the outcome is Saved rather
    // than Sent.
    backend.addFault("POST", rpcPath(QStringLiteral("collect_sale")),
                     Fault::answer(502, Json{{"message", "down"}}));
    // The list is newest first, so the last one is the sale of 700.
    const CustomerSale oldest = flow->pending().back();
    ASSERT_EQ(oldest.total, Decimal(700));
    EXPECT_EQ(await(flow->collect(oldest)).kind, CollectOutcome::Kind::Saved);
    ASSERT_TRUE(settleUntil([&] { return flow->pending().size() == 2; }));
    // The server still counts the 700 as owed until the collection reaches it; the customer is not asked
    // for it again.
    EXPECT_EQ(flow->customer()->owed(), Decimal(850));
    // Built from the sales still pending on the page, 100 + 50 = 150, and not from the record's
    // 850.
    EXPECT_EQ(flow->reminderText(),
              QStringLiteral("Hola Marta, te escribo de Bodega La Esquina. Te recuerdo que "
                             "tienes 2 compras pendientes de pago, en total 150 CUP. ¡Gracias!"));
}

TEST_F(CustomerDetailFlowTest, CollectingReadsTheReceivablesTheBookAndTheSalesAgain) {
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(marta, 2 * kDay, 700);
    ASSERT_TRUE(open(marta));
    // Counted after the page has opened, so that the read made by opening it is not taken for the
    // one the collection must cause.
    const int bookReads = calls("list_customers");
    const CollectOutcome outcome = await(flow->collect(flow->pending().front()));
    EXPECT_EQ(outcome.kind, CollectOutcome::Kind::Sent);
    EXPECT_EQ(outcome.message, QStringLiteral("Cobrado: 700 CUP"));
    // The sale moves to the collected list and the debt disappears through different reads; both
    // must have landed before the texts are checked.
    ASSERT_TRUE(settleUntil([&] {
        return flow->collected().size() == 1 && flow->pending().isEmpty() && !flow->customer()->isOwing();
    }));
    EXPECT_EQ(flow->collected().front().id, sale);
    EXPECT_EQ(flow->owedText(), QStringLiteral("Al día"));
    EXPECT_GT(calls("list_customers"), bookReads);
}

TEST_F(CustomerDetailFlowTest, ACollectionRefusedIsExplainedAndChangesNothing) {
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(marta, 2 * kDay, 700);
    ASSERT_TRUE(open(marta));
    (*serverSaleById(sale))["status"] = "cancelled";
    const CollectOutcome outcome = await(flow->collect(flow->pending().front()));
    // A refusal is a final answer, so the outcome is Failed and not Saved as when the server
    // cannot be reached.
    EXPECT_EQ(outcome.kind, CollectOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, QStringLiteral("Esa venta ya estaba anulada."));
    EXPECT_TRUE(settleUntil([&] { return flow->pending().size() == 1; }));
}

TEST_F(CustomerDetailFlowTest, RemovingTheCustomerKeepsItsSales) {
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(marta, 2 * kDay, 700);
    ASSERT_TRUE(open(marta));
    const BusinessCallOutcome outcome = await(flow->remove());
    EXPECT_EQ(outcome.kind, BusinessCallOutcome::Kind::Done);
    EXPECT_TRUE(backend.table(QStringLiteral("customers")).empty());
    // The sale's row survives with its link to the customer cleared, so the shop's sales history
    // stays whole.
    EXPECT_TRUE((*serverSaleById(sale))["customer_id"].is_null());
    EXPECT_TRUE(settleUntil([&] { return !flow->customer(); }));
}

// A second deletion is refused as not found: a removal whose answer was lost is read back, and one that never
// reached the server is sent again once.
TEST_F(CustomerDetailFlowTest, ARemovalWhoseAnswerIsLostIsToldAsDone) {
    const struct {
        const char* name;
        Fault fault;
        // How many times delete_customer must reach the log: once when reading back shows the
        // customer gone, twice when it is still there and the removal is sent again.
        int calls;
    } rows[] = {
        {"made, answer lost", Fault::committedThenDropped(1), 1},
        {"never arrived", Fault::dropped(1), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous round removed its customer, so each round needs a new one.
        const QString marta = addCustomer("Marta");
        ASSERT_TRUE(open(marta));
        // Starts the count of calls from zero, without those of the round before.
        backend.clearLog();
        backend.addFault("POST", rpcPath(QStringLiteral("delete_customer")), row.fault);
        const BusinessCallOutcome outcome = await(flow->remove());
        EXPECT_EQ(outcome.kind, BusinessCallOutcome::Kind::Done);
        EXPECT_TRUE(backend.table(QStringLiteral("customers")).empty());
        EXPECT_EQ(calls("delete_customer"), row.calls);
    }
}

TEST_F(CustomerDetailFlowTest, ASellerCannotRemoveAndARemovalThatHangsGivesUp) {
    const QString marta = addCustomer("Marta");
    becomeRole("seller");
    ASSERT_TRUE(open(marta));
    EXPECT_FALSE(flow->isAdmin());
    // The refused attempt does reach the server, so it counts as the first delete_customer call in
    // the wait further down.
    const BusinessCallOutcome refused = await(flow->remove());
    EXPECT_EQ(refused.kind, BusinessCallOutcome::Kind::Failed);
    EXPECT_EQ(refused.message, QStringLiteral("Esto solo lo puede hacer el dueño o administrador."));
    EXPECT_EQ(backend.table(QStringLiteral("customers")).size(), 1u);

    becomeRole("admin");
    backend.addFault("POST", rpcPath(QStringLiteral("delete_customer")), Fault::hanging());
    // Started without awaiting, because the answer never comes by itself and the test has to move
    // the clock while the call is open.
    auto pending = SharedFuture<BusinessCallOutcome>::start(flow->remove());
    // The second call is the one that hangs. The clock moves only once it is out; advanced
    // earlier, the time would pass before the wait for an answer had begun.
    runUntil([&] { return calls("delete_customer") == 2; });
    clock.advance(15s);
    ASSERT_TRUE(runUntil([&] { return pending.isReady(); }));
    EXPECT_EQ(pending.result().kind, BusinessCallOutcome::Kind::Failed);
}

TEST_F(CustomerDetailFlowTest, WithoutTheConnectionTheCachedRecordStaysAndTheSalesFail) {
    const QString marta = addCustomer("Marta");
    addSale(marta, 2 * kDay, 700);
    ASSERT_TRUE(open(marta));
    // Only after the page has loaded, so there is a record to keep when the new reads fail.
    goOfflineForCustomers();
    flow->refresh();
    EXPECT_TRUE(settleUntil([&] { return flow->salesState() == CustomerDetailFlow::SalesState::Error; }));
    EXPECT_TRUE(flow->customer().has_value());
    // The debt comes from the kept record, while a reminder needs the sales, which are now in
    // error.
    EXPECT_EQ(flow->owedText(), QStringLiteral("Debe 700 CUP"));
    EXPECT_FALSE(flow->canRemind());
}

} // namespace
