/*
 * Follows a queued sale through the sync: the origin it reports, a sale time the server refuses, a
 * price that moved on and the list of recent sales. The first test calls originFor by itself,
 * while the later ones queue rows, run passes and compare the row with what the backend holds.
 * Steps within a test share one clock, outbox and backend, so a fault has to be added before the
 * pass that should meet it.
 */
#include "core/sync/sync_fixture.h"

#include "core/sync/outbox_kinds.h"
#include "features/sales/data/sales_outbox_kinds.h"

using namespace std::chrono_literals;

namespace verallo::test {
namespace {

using SalesOutboxTest = SyncTest;

// Either condition is enough alone: 60 s with no attempts is offline, and so is 0 ms with one
// attempt. A negative age counts as young.
TEST(SaleOrigin, TurnsOfflineAtSixtySecondsOrAfterAnAttempt) {
    FakeClock clock;
    const QDateTime createdAt = clock.now();
    struct Row {
        std::chrono::milliseconds age;
        int attempts;
        const char* origin;
    };
    const std::vector<Row> rows{
        {0ms, 0, "online"},  {59s, 0, "online"}, {59'999ms, 0, "online"}, {60s, 0, "offline"},
        {61s, 0, "offline"}, {1h, 0, "offline"}, {0ms, 1, "offline"},     {59s, 1, "offline"},
        {0ms, 7, "offline"}, {-5s, 0, "online"}, // a clock that went back
    };
    for (const auto& row : rows)
        EXPECT_EQ(originFor(createdAt, createdAt.addMSecs(row.age.count()), row.attempts),
                  QString::fromLatin1(row.origin))
            << row.age.count() << " ms, " << row.attempts << " attempts";

    // The same boundary as time moves on a running clock.
    clock.advance(59'999ms);
    EXPECT_EQ(originFor(createdAt, clock.now(), 0), "online");
    clock.advance(1ms);
    EXPECT_EQ(originFor(createdAt, clock.now(), 0), "offline");
}

TEST_F(SalesOutboxTest, OriginFollowsAgeAndAttempts) {
    struct Row {
        qint64 ageSeconds;
        const char* origin;
    };
    // Each row is sent before the next is queued, so the last sale in the backend's table is the
    // one just tested.
    for (const Row row : {Row{59, "online"}, Row{60, "offline"}}) {
        enqueueSale(0, 1, Json::object(), clock.now().addSecs(-row.ageSeconds));
        runPass();
        EXPECT_EQ(backend.table("sales").back()["origin"], row.origin) << row.ageSeconds;
    }
    // A retried row says offline even when young.
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    // The first pass takes the single 503 and leaves one attempt on the row. The clock is not
    // advanced before the second, so only that attempt can turn the origin offline.
    enqueueSale(0, 1);
    runPass();
    runPass(true);
    EXPECT_EQ(backend.table("sales").back()["origin"], "offline");
    expectConverged();
}

// The resend happens inside the same pass, hence two calls but one sent row. The stored payload
// keeps the null, and the server then dates the sale by its own clock.
TEST_F(SalesOutboxTest, InvalidSaleTimeIsResentOnceWithoutIt) {
    const QString id = enqueueSale(0, 1, Json{{"p_sold_at", "2020-01-01T00:00:00.000Z"}});
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    EXPECT_EQ(calls("create_sale"), 2);
    EXPECT_TRUE(Json::parse(op(id).payload.toStdString())["p_sold_at"].is_null());
    EXPECT_EQ(backend.table("sales")[0]["sold_at"], sstr(clock.now().toString(Qt::ISODateWithMs)));

    // A refusal that keeps coming without a sale time is not resent again.
    backend.addFault("POST", rpcPath("create_sale"),
                     Fault::answer(400, Json{{"message", "INVALID_SOLD_AT"}}));
    // Two more calls, from 2 to 4: the sale and its one resend. The second refusal ends in Failed.
    const QString second = enqueueSale(0, 1);
    runPass();
    EXPECT_EQ(calls("create_sale"), 4);
    EXPECT_EQ(op(second).status, OutboxStatus::Failed);
    expectConverged();
}

// For 12 units the tiers from 6 and from 12 both apply and the higher minimum wins, giving 150.
// The tier from 24 is out of reach.
TEST_F(SalesOutboxTest, UseCurrentPricesFollowsTheQuantityTier) {
    serverProduct(0)["price_tiers"] = Json::array({Json{{"min_quantity", 6}, {"unit_price_cup", 160}},
                                                   Json{{"min_quantity", 12}, {"unit_price_cup", 150}},
                                                   Json{{"min_quantity", 24}, {"unit_price_cup", 200}}});
    const QString id = enqueueSale(0, 12);
    EXPECT_EQ(runPass(), (SyncReport{0, 1, false}));
    EXPECT_EQ(op(id).lastError, QStringLiteral("PRICE_CHANGED"));

    // Repricing puts the refused row back to Pending with its attempt count kept at 1.
    await(useCurrentPrices(SyncContext{*db, *client, {}}, op(id), business()));
    const OutboxOp repriced = op(id);
    EXPECT_EQ(repriced.status, OutboxStatus::Pending);
    EXPECT_EQ(Json::parse(repriced.payload.toStdString())["p_items"][0]["expected_unit_price_cup"], "150");
    EXPECT_EQ(repriced.attempts, 1);
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    expectConverged();
}

TEST_F(SalesOutboxTest, RecentSalesAreTheUsersUnwithdrawnSalesNewestFirst) {
    const QString first = enqueueSale(0, 1);
    const QString second = enqueueSale(0, 1);
    const QString withdrawn = enqueueSale(0, 1);
    enqueue(QStringLiteral("start_shift"), Json{{"p_id", "shift-1"}, {"p_opening", "100"}});
    enqueueSale(0, 1, Json::object(), std::nullopt);
    await(db->failUnsentOp(withdrawn, QStringLiteral("Deshecha por el usuario")));
    const QList<OutboxOp> recent = await(recentSaleOps(*db, business(), shop.userId));
    // The three left are the first, the second and the last sale queued; the shift and the
    // withdrawn sale are filtered out.
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[1].id, second);
    EXPECT_EQ(recent[2].id, first);
    EXPECT_TRUE(await(recentSaleOps(*db, business(), QStringLiteral("someone-else"))).isEmpty());
}

} // namespace
} // namespace verallo::test
