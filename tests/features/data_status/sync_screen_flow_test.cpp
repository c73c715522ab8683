/*
 * Takes queued operations through a sync pass against the test backend and checks what
 * SyncScreenFlow then offers and does. The usual path is queueSale, runPass, rowWhen to wait for
 * the row in its new status, then act or discard with that row. A refusal leaves the row in
 * Conflict or Failed, and the reason for it, with the user's role, decides the actions. Results
 * are checked on three sides: the flow's list, the row in the database and what the server
 * received. The last two tests cover syncNow, whose answer sums up a pass.
 */
#include "data_status_fixture.h"

#include "app/errors/friendly_error.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "features/sales/data/unsent_sales.h"

using namespace verallo;
using namespace verallo::test;

namespace {

using A = OutboxAction;

class SyncScreenFlowTest : public DataStatusTest {
protected:
    // Built on the first call, so whatever the test did before, such as signing in as a seller, is
    // already in place when the flow starts reading the container.
    SyncScreenFlow& flow() {
        if (!m_flow)
            m_flow = std::make_unique<SyncScreenFlow>(*container);
        return *m_flow;
    }
    // The row of `id` once the list shows it as `status`.
    OutboxRow rowWhen(const QString& id, OutboxStatus status) {
        // Searches both lists, since a row moves from waiting to setApart when it fails. If the
        // wait runs out, the expectation names the missing status and an empty row is returned, so
        // the test goes on without reading an empty optional.
        std::optional<OutboxRow> found;
        settle([&] {
            const OutboxRows rows = flow().rows();
            for (const QList<OutboxRow>* list : {&rows.waiting, &rows.setApart})
                for (const OutboxRow& row : *list)
                    if (row.op.id == id && row.op.status == status)
                        found = row;
            return found.has_value();
        });
        EXPECT_TRUE(found) << outboxStatusName(status).toStdString();
        return found.value_or(OutboxRow{});
    }
    void TearDown() override {
        // The flow was built on *container, so it has to go before the base class tears its own
        // state down.
        m_flow.reset();
        DataStatusTest::TearDown();
    }

private:
    std::unique_ptr<SyncScreenFlow> m_flow;
};

TEST_F(SyncScreenFlowTest, AnAdministratorRegistersASaleShortOfStockAcceptingNegativeStock) {
    const Decimal stock = serverStock(0);
    // Two units more than the server has. When the sale is forced through later, stock - (stock +
    // 2) leaves exactly -2, whatever the demo stock was.
    const QString sale = queueSale(0, sstr((stock + Decimal(2)).toString()).c_str());
    EXPECT_EQ(runPass(), (SyncReport{0, 1, false}));
    const OutboxRow row = rowWhen(sale, OutboxStatus::Conflict);
    // Counted in units, as the cart counts them.
    EXPECT_EQ(row.title, QStringLiteral("Venta local · ") + Money::qty(stock + Decimal(2)) +
                             QStringLiteral(" artículos · Por revisar"));
    EXPECT_TRUE(row.subtitle.endsWith(QStringLiteral("\n1 intentos\n") +
                                      friendlyError(QStringLiteral("INSUFFICIENT_STOCK"))));
    EXPECT_EQ(row.actions, (QList<A>{A::Retry, A::ForceNegativeStock, A::Discard}));

    // The action sends the sale by itself: the row is Synced on the next line with no runPass
    // between.
    await(flow().act(row.op, A::ForceNegativeStock));
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
    EXPECT_EQ(lastParams(QStringLiteral("create_sale"))["p_allow_negative"], true);
    EXPECT_EQ(serverStock(0), Decimal(-2));
    EXPECT_EQ(sales(), 1u);
    settle([&] { return flow().rows().isEmpty(); });
    EXPECT_TRUE(flow().rows().isEmpty());
}

TEST_F(SyncScreenFlowTest, ASellerIsNeitherOfferedNorAllowedNegativeStock) {
    signInAsSeller();
    const QString sale = queueSale(0, sstr((serverStock(0) + Decimal(1)).toString()).c_str());
    runPass();
    const OutboxRow row = rowWhen(sale, OutboxStatus::Conflict);
    EXPECT_EQ(row.actions, (QList<A>{A::Retry, A::Discard}));
    // Hiding the menu entry is not the whole rule. act() itself refuses with StateError, and the
    // row keeps its Conflict status.
    EXPECT_THROW(await(flow().act(row.op, A::ForceNegativeStock)), StateError);
    EXPECT_EQ(op(sale).status, OutboxStatus::Conflict);

    // Nor does the server take the flag from a seller's device.
    const QString forced = queueSale(1, "1", std::nullopt, Json{{"p_allow_negative", true}});
    runPass();
    EXPECT_EQ(op(forced).status, OutboxStatus::Failed);
    EXPECT_TRUE(op(forced).lastError->contains(QStringLiteral("ADMIN_REQUIRED")));
    EXPECT_EQ(sales(), 0u);
}

TEST_F(SyncScreenFlowTest, ASaleWithOldPricesIsSentAgainWithTheCurrentOnes) {
    signInAsSeller();
    // The sale expects a unit price of 0.5, which is not the server's, so the conflict is about
    // price and the menu offers UseCurrentPrices where a stock conflict would offer
    // ForceNegativeStock.
    const QString sale = queueSale(1, "1", Json("0.5"));
    runPass();
    const OutboxRow row = rowWhen(sale, OutboxStatus::Conflict);
    EXPECT_EQ(row.actions, (QList<A>{A::Retry, A::UseCurrentPrices, A::Discard}));
    await(flow().act(row.op, A::UseCurrentPrices));
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
    // Both sides are read as decimals, so the way a price is written in the JSON does not affect
    // the comparison.
    EXPECT_EQ(
        decimalFromJson(lastParams(QStringLiteral("create_sale"))["p_items"][0]["expected_unit_price_cup"]),
        decimalFromJson(serverProduct(1)["price_cup"]));
}

// The menu keeps the row as it was when it opened. Sent meanwhile (the periodic pass, another menu), the row
// is not sent again by any of the stale entries, and a stale "Descartar" leaves it as the server has it.
TEST_F(SyncScreenFlowTest, AStaleMenuNeverSendsARowAgainNorDiscardsOneSent) {
    const QString sale = queueSale(1, "1", Json("0.5"));
    runPass();
    const OutboxRow stale = rowWhen(sale, OutboxStatus::Conflict);
    ASSERT_EQ(stale.actions, (QList<A>{A::Retry, A::UseCurrentPrices, A::Discard}));
    await(flow().act(stale.op, A::UseCurrentPrices));
    ASSERT_EQ(op(sale).status, OutboxStatus::Synced);
    // Taken after the successful resend, this is the baseline: three stale actions, a stale
    // discard and one more pass must leave the number of create_sale calls unchanged.
    const int sent = calls(QStringLiteral("create_sale"));
    for (const A action : {A::Retry, A::ForceNegativeStock, A::UseCurrentPrices})
        await(flow().act(stale.op, action));
    // Zero means no row was changed: discard goes by the row's present status in the database, not
    // by the one the menu was opened with.
    EXPECT_EQ(await(flow().discard(sale)), 0);
    runPass();
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
    EXPECT_EQ(calls(QStringLiteral("create_sale")), sent);
    EXPECT_EQ(sales(), 1u);
}

TEST_F(SyncScreenFlowTest, ADiscardedSaleStandsApartAndCanStillBeRetried) {
    const Decimal units = serverStock(0) + Decimal(1);
    const QString sale = queueSale(0, sstr(units.toString()).c_str());
    runPass();
    EXPECT_EQ(await(flow().discard(sale)), 1);
    const OutboxRow row = rowWhen(sale, OutboxStatus::Failed);
    EXPECT_EQ(row.title, QStringLiteral("Venta local · ") + Money::qty(units) +
                             QStringLiteral(" artículos · No se pudo enviar"));
    // A discarded row leaves the waiting list for setApart, and countUnsentSales below stops
    // counting it as waiting. It stays in the outbox, which is what makes the retry further down
    // possible.
    EXPECT_EQ(flow().rows().waiting.size(), 0);
    EXPECT_EQ(flow().rows().setApart.size(), 1);
    EXPECT_EQ(row.actions, QList<A>{A::Retry});
    EXPECT_EQ(op(sale).lastError, QStringLiteral("Descartada por el usuario"));
    EXPECT_EQ(countUnsentSales({op(sale)}).waiting, 0);
    // Discarding again changes nothing.
    EXPECT_EQ(await(flow().discard(sale)), 0);

    // Retried once there is stock, it goes.
    serverProduct(0)["stock_quantity"] = 1000;
    // The operation is read afresh, so act() gets it as Failed with its discard text. With 1000 in
    // stock the sale, one unit above the old stock, now fits.
    await(flow().act(op(sale), A::Retry));
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
    EXPECT_EQ(sales(), 1u);
}

TEST_F(SyncScreenFlowTest, ARowBeingSentIsNotDiscarded) {
    const QString sale = queueSale(1, "1");
    // The status is written by hand and no pass is running, which holds the row in Syncing for as
    // long as the checks need.
    setState(sale, OutboxStatus::Syncing);
    EXPECT_EQ(rowWhen(sale, OutboxStatus::Syncing).actions, QList<A>{A::Retry});
    EXPECT_EQ(await(flow().discard(sale)), 0);
    EXPECT_EQ(op(sale).status, OutboxStatus::Syncing);
}

TEST_F(SyncScreenFlowTest, SyncNowForcesAPassAndSaysWhatItDid) {
    settle();
    ASSERT_TRUE(flow().canSyncNow());
    // The fault serves a single call: the first create_sale gets the 503 and later ones reach the
    // server. The first syncNow therefore stops as offline before trying the second sale, which is
    // still Pending. The second syncNow sends the first sale and has the other refused for stock,
    // hence one sent and one to review.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("create_sale")),
                     Fault::answer(503, Json{{"message", "down"}}, 1));
    const QString waiting = queueSale(1, "1");
    const QString tooMany = queueSale(0, sstr((serverStock(0) + Decimal(1)).toString()).c_str());
    EXPECT_EQ(await(flow().syncNow()),
              QStringLiteral("No hay internet ahora. Se enviará sola cuando vuelva."));
    EXPECT_TRUE(syncOffline().value());
    // Waiting for its next attempt: a timed pass leaves it, a forced one takes it at once.
    ASSERT_TRUE(op(waiting).nextAttemptAt.has_value());
    EXPECT_EQ(op(tooMany).status, OutboxStatus::Pending);
    EXPECT_EQ(await(flow().syncNow()), QStringLiteral("1 enviadas, 1 para revisar"));
    EXPECT_FALSE(syncOffline().value());
    EXPECT_EQ(op(waiting).status, OutboxStatus::Synced);
    EXPECT_EQ(op(tooMany).status, OutboxStatus::Conflict);
    EXPECT_FALSE(flow().isSyncing());
}

} // namespace

// The user presses it while a pass is sending: what that pass sends while they wait is part of the answer,
// not "0 enviadas" once the rows have gone from the list.
TEST_F(SyncScreenFlowTest, SyncNowDuringAPassCountsWhatThatPassSent) {
    settle();
    // Holds the first answer back for five seconds of the test clock, which keeps the pass in
    // flight while syncNow is asked for.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("create_sale")), Fault::delayed(5000, 1));
    const QString first = queueSale(1, "1");
    const QString second = queueSale(1, "1");
    const SharedFuture<SyncReport> running = sync->run(business());
    // The request must have reached the backend before syncNow is called, or the call would not
    // fall within a running pass.
    ASSERT_TRUE(runUntil([&] { return backend.count("POST", rpcPath(QStringLiteral("create_sale"))) == 1; }));
    // Started without awaiting it. An await here would wait for an answer that comes only once the
    // clock is advanced on the next line.
    const auto asked = SharedFuture<QString>::start(flow().syncNow());
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(await(asked.task()), QStringLiteral("2 enviadas, 0 para revisar"));
    EXPECT_EQ(op(first).status, OutboxStatus::Synced);
    EXPECT_EQ(op(second).status, OutboxStatus::Synced);
    // The pass already running sent both sales, so the 2 in the message comes from its work and
    // not from a further send.
    EXPECT_EQ(await(running.task()).synced, 2);
}
