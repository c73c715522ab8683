/*
 * Exercises the download of the dollar rate into the local cache, first by calling `refreshRate`
 * directly and then through whole sync passes. The tests fill the backend's `exchange_rates`
 * table, run the refresh, and read the result back through `RateStore` and the `rateStale` key,
 * which is kept apart from the cached row. A refresh replaces the cached rate, or throws and
 * leaves it alone when the row cannot be read. In a pass, a manual rate still waiting in the
 * outbox holds the download back, so the server's older value cannot cover it.
 */
#include "core/sync/sync_fixture.h"

#include "features/exchange_rates/data/rate_keys.h"
#include "features/exchange_rates/data/rate_refresh.h"
#include "features/exchange_rates/data/rate_store.h"

namespace verallo::test {
namespace {

using RateRefreshTest = SyncTest;

TEST_F(RateRefreshTest, RateRefreshReplacesTheCachedRate) {
    await(RateStore(*db).save(CachedRateChanges::insert("old", Decimal(300), "manual", clock.now())));
    // All three rows share one fetch time, so time cannot pick the winner. The first is in euros
    // and the second has no value, which leaves "u1" as the only usable dollar rate. Its value
    // arrives as text, "415.5", and must keep its decimals.
    backend.table("exchange_rates") = Json::array({Json{{"business_id", sstr(business())},
                                                        {"currency_code", "EUR"},
                                                        {"cup_per_unit", 450},
                                                        {"id", "e"},
                                                        {"fetched_at", "2026-12-15T11:00:00Z"}},
                                                   Json{{"business_id", sstr(business())},
                                                        {"currency_code", "USD"},
                                                        {"cup_per_unit", nullptr},
                                                        {"id", "u0"},
                                                        {"fetched_at", "2026-12-15T11:00:00Z"}},
                                                   Json{{"business_id", sstr(business())},
                                                        {"currency_code", "USD"},
                                                        {"cup_per_unit", "415.5"},
                                                        {"id", "u1"},
                                                        {"source", "eltoque"},
                                                        {"source_timestamp", "2026-12-15T10:00:00Z"},
                                                        {"fetched_at", "2026-12-15T11:00:00Z"},
                                                        {"stale", true}}});
    await(refreshRate(*db, *client, business()));
    const auto rate = await(RateStore(*db).latest());
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(rate->id, QStringLiteral("u1"));
    EXPECT_EQ(rate->cupPerUnit, Decimal::parse("415.5"));
    EXPECT_EQ(rate->source, QStringLiteral("eltoque"));
    EXPECT_EQ(await(db->getValue(kv::rateStale.name())), QStringLiteral("1"));
    // A count of one shows that "old" was removed and not merely outranked by a newer fetch time.
    EXPECT_EQ(await(db->select(db->cachedRates)).size(), 1);

    // No dollar rate at all: the cache empties and the stale flag stays.
    backend.table("exchange_rates") = Json::array();
    await(refreshRate(*db, *client, business()));
    EXPECT_FALSE(await(RateStore(*db).latest()).has_value());
    EXPECT_EQ(await(db->getValue(kv::rateStale.name())), QStringLiteral("1"));
}

// Only a true "stale" marks the rate stale: a null or a value of another type reads as fresh, and the refresh
// (and with it the pass) still succeeds.
TEST_F(RateRefreshTest, AStaleFlagThatIsNotABooleanReadsAsFresh) {
    for (const Json& flag : {Json(nullptr), Json("yes"), Json(1), Json::object()}) {
        SCOPED_TRACE(flag.dump());
        // Starts from "1" in each round, so the "0" below proves that the refresh wrote the flag
        // and did not just find it that way.
        await(db->setValue(kv::rateStale.name(), QStringLiteral("1")));
        backend.table("exchange_rates") = Json::array({Json{{"business_id", sstr(business())},
                                                            {"currency_code", "USD"},
                                                            {"cup_per_unit", 400},
                                                            {"id", "u"},
                                                            {"fetched_at", "2026-12-15T11:00:00Z"},
                                                            {"stale", flag}}});
        await(refreshRate(*db, *client, business()));
        EXPECT_EQ(await(RateStore(*db).latest())->id, QStringLiteral("u"));
        EXPECT_EQ(await(db->getValue(kv::rateStale.name())), QStringLiteral("0"));
    }
}

TEST_F(RateRefreshTest, UnreadableRateChangesNothing) {
    await(RateStore(*db).save(CachedRateChanges::insert("old", Decimal(300), "manual", clock.now())));
    // Everything but the fetch time is good here, so "ayer" alone makes the row unreadable.
    backend.table("exchange_rates") = Json::array({Json{{"business_id", sstr(business())},
                                                        {"currency_code", "USD"},
                                                        {"cup_per_unit", 400},
                                                        {"id", "u"},
                                                        {"fetched_at", "ayer"}}});
    EXPECT_THROW(await(refreshRate(*db, *client, business())), FormatException);
    // The old rate must survive the exception: a refresh that emptied the cache before it had read
    // the new row would leave the user with no rate at all.
    EXPECT_EQ(await(RateStore(*db).latest())->id, QStringLiteral("old"));
}

TEST_F(RateRefreshTest, PendingManualRateHoldsTheRateDownload) {
    // The server's own rate differs from the queued one in every checked respect: id "r-1", value
    // 410 and a true stale flag. If it reached the cache, the checks at the end would show it.
    backend.table("exchange_rates")
        .push_back(Json{{"business_id", sstr(business())},
                        {"currency_code", "USD"},
                        {"cup_per_unit", 410},
                        {"id", "r-1"},
                        {"fetched_at", "2026-12-15T11:00:00.000Z"},
                        {"stale", true}});
    // The last argument limits the fault to one answer, so the first send fails with 503 and a
    // later one gets through.
    backend.addFault("POST", rpcPath("set_manual_rate"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    enqueue(QStringLiteral("set_manual_rate"), Json{{"p_cup_per_usd", "420"}, {"p_id", "manual-1"}});
    EXPECT_TRUE(runPass().offline);
    // Not due yet, but still pending: the pass completes without touching the rate.
    EXPECT_EQ(runPass(), (SyncReport{0, 0, false}));
    // Counted after both passes, so neither the one that failed to send nor the one that waited
    // asked for rates.
    EXPECT_EQ(calls("business_rates"), 0);

    // The argument makes the pass send the operation before its retry is due. Only now may the
    // cached rate change, and it must be the user's 420 and not the server's 410.
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    const auto rate = await(RateStore(*db).latest());
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(rate->id, QStringLiteral("manual-1"));
    EXPECT_EQ(rate->cupPerUnit, Decimal(420));
    EXPECT_EQ(rate->source, QStringLiteral("manual"));
    EXPECT_EQ(await(db->getValue(kv::rateStale.name())), QStringLiteral("0"));
}

} // namespace
} // namespace verallo::test
