/*
 * Tests `RateStore` on a local database: which cached rate counts as the latest, and when a manual
 * rate in the outbox counts as pending.
 */
#include "core/database/db_fixture.h"

#include "features/exchange_rates/data/rate_store.h"

namespace verallo::test {
namespace {

using RateStoreTest = DatabaseTest;

TEST_F(RateStoreTest, LatestRateIsTheNewestByFetchTime) {
    EXPECT_EQ(await(RateStore(db()).latest()), std::nullopt);
    await(RateStore(db()).save(
        CachedRateChanges::insert("old", Decimal(400), "api", at("2026-12-14T10:00:00Z"))));
    await(RateStore(db()).save(CachedRateChanges::insert(
        "new", Decimal::parse("410.5"), "manual", at("2026-12-15T10:00:00Z"), at("2026-12-15T09:00:00Z"))));
    const auto latest = await(RateStore(db()).latest());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->id, "new");
    EXPECT_EQ(latest->cupPerUnit, Decimal::parse("410.5"));
    EXPECT_EQ(latest->sourceTimestamp, at("2026-12-15T09:00:00Z"));

    // Saving an existing id replaces its present columns.
    CachedRateChanges again =
        CachedRateChanges::insert("old", Decimal(420), "api", at("2026-12-16T10:00:00Z"));
    await(RateStore(db()).save(again));
    // The same id now carries 16 December, which passes "new" at 15 December, so the rewritten row
    // becomes the latest with 420.
    EXPECT_EQ(await(RateStore(db()).latest())->cupPerUnit, Decimal(420));
}

TEST_F(RateStoreTest, APendingManualRateIsFoundPerBusinessUntilItIsSent) {
    const QDateTime t = m_clock.now();
    await(db().enqueue(OutboxOpChanges::insert("rate", "b1", "u1", "set_manual_rate", "{}", t, t)));
    // Same business, user and times as the rate operation, so only the kind of operation can tell
    // them apart.
    await(db().enqueue(OutboxOpChanges::insert("sale", "b1", "u1", "create_sale", "{}", t, t)));
    EXPECT_EQ(await(RateStore(db()).pendingManualRate("b1"))->id, "rate");
    EXPECT_EQ(await(RateStore(db()).pendingManualRate("b2")), std::nullopt);
    // Claiming is enough to end the pending state; the operation has not been marked as sent at
    // this point.
    ASSERT_TRUE(await(db().claimOp("rate")));
    EXPECT_EQ(await(RateStore(db()).pendingManualRate("b1")), std::nullopt);
}

} // namespace
} // namespace verallo::test
