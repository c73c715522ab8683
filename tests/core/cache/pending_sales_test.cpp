/*
 * Checks the function that counts the unsent sales of a business day and adds up their money.
 * Small helpers build queued rows in memory, with a sale as JSON text, so no database is needed.
 * Each test passes rows with the day's two limits and compares the count and the total together,
 * since a sale that is left out must be missing from both.
 */
#include "core/cache/pending_sales.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "support/business_time_guard.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The time is taken as JSON so that a test can also pass null or an unreadable text. One item at
// 100 makes each counted sale add exactly 100.
Json oneItemSale(Json soldAt) {
    return Json{{"p_sold_at", std::move(soldAt)},
                {"p_items", Json::array({Json{{"quantity", 1}, {"expected_unit_price_cup", "100"}}})}};
}

OutboxOp op(Json payload, OutboxStatus status = OutboxStatus::Pending,
            const char* createdAt = "2026-12-15T15:00:00Z", QString kind = QStringLiteral("create_sale")) {
    OutboxOp row;
    // Rows share this id even within one list, and are still counted one by one.
    row.id = QStringLiteral("op");
    row.kind = std::move(kind);
    row.payload = qstr(payload.dump());
    row.status = status;
    row.createdAt = utc(createdAt);
    row.updatedAt = row.createdAt;
    return row;
}

// 15 December 2026 on the business clock (Havana, held at UTC-4 then).
const QDateTime kStart = businessWall(QDate(2026, 12, 15));
const QDateTime kEnd = businessWall(QDate(2026, 12, 16));

} // namespace

TEST(PendingSales, TotalsRoundEachLineThenTakeTheDiscounts) {
    BusinessTimeGuard guard;
    const Json payload{
        {"p_sold_at", "2026-12-15T12:00:00-04:00"},
        {"p_discount_cup", 0.5},
        {"p_items",
         Json::array({Json{{"quantity", 2}, {"expected_unit_price_cup", 10.005}},
                      Json{{"quantity", "1"}, {"expected_unit_price_cup", "5"}, {"discount_cup", 1}}})}};
    // 2 × 10.005 = 20.01 and 1 × 5 − 1 = 4 make 24.01; less the sale's own discount of 0.50 that
    // is 23.51. Amounts given as numbers and as texts read alike.
    EXPECT_EQ(pendingSales({op(payload)}, kStart, kEnd), (PendingSales{1, Money::parse("23.51")}));

    // Half a cent on each of two lines: rounded per line, not on the sum.
    const Json halves{{"p_sold_at", "2026-12-15T12:00:00-04:00"},
                      {"p_items", Json::array({Json{{"quantity", 1}, {"expected_unit_price_cup", "0.005"}},
                                               Json{{"quantity", 1}, {"expected_unit_price_cup", "0.005"}},
                                               Json{{"expected_unit_price_cup", "7"}}})}};
    // Each 0.005 rounds to 0.01, giving 0.02, where rounding the sum would give 0.01. The item
    // without a quantity adds nothing but does not spoil the sale.
    EXPECT_EQ(pendingSales({op(halves)}, kStart, kEnd), (PendingSales{1, Money::parse("0.02")}));
}

TEST(PendingSales, KeepsSalesOfTheBusinessDayFromItsStartUpToItsEnd) {
    BusinessTimeGuard guard;
    struct Row {
        const char* what;
        OutboxOp op;
        bool counted;
    };
    // The limits are 04:00Z on the 15th, included, and 04:00Z on the 16th, excluded. 05:59+02:00
    // is 03:59Z, a minute before the end, and 03:30Z on the 16th is 23:30 on the 15th in Havana.
    // Of the states, pending and syncing count.
    const Row rows[] = {
        {"exactly at the start", op(oneItemSale("2026-12-15T04:00:00Z")), true},
        {"just before the start", op(oneItemSale("2026-12-15T03:59:59.999Z")), false},
        {"exactly at the end", op(oneItemSale("2026-12-16T04:00:00Z")), false},
        {"other offset, same instant as the end's last minute", op(oneItemSale("2026-12-16T05:59:00+02:00")),
         true},
        {"no sale time: the creation time, late on the 15th in Havana",
         op(oneItemSale(nullptr), OutboxStatus::Pending, "2026-12-16T03:30:00Z"), true},
        {"unreadable sale time: the creation time",
         op(oneItemSale("ayer"), OutboxStatus::Pending, "2026-12-14T12:00:00Z"), false},
        {"being sent", op(oneItemSale("2026-12-15T15:00:00Z"), OutboxStatus::Syncing), true},
        {"conflict", op(oneItemSale("2026-12-15T15:00:00Z"), OutboxStatus::Conflict), false},
        {"failed", op(oneItemSale("2026-12-15T15:00:00Z"), OutboxStatus::Failed), false},
        {"already sent", op(oneItemSale("2026-12-15T15:00:00Z"), OutboxStatus::Synced), false},
        {"not a sale",
         op(oneItemSale("2026-12-15T15:00:00Z"), OutboxStatus::Pending, "2026-12-15T15:00:00Z",
            QStringLiteral("cash_movement")),
         false},
    };
    QList<OutboxOp> all;
    int expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(pendingSales({row.op}, kStart, kEnd).count, row.counted ? 1 : 0);
        all.push_back(row.op);
        expected += row.counted ? 1 : 0;
    }
    // Four rows count, so the whole list gives 4 sales and 400.
    EXPECT_EQ(pendingSales(all, kStart, kEnd), (PendingSales{expected, Decimal(100 * expected)}));
}

TEST(PendingSales, AnUnreadableSaleCountsForNothing) {
    BusinessTimeGuard guard;
    OutboxOp broken = op(oneItemSale("2026-12-15T15:00:00Z"));
    broken.payload = QStringLiteral("{not json");
    Json badAmount = oneItemSale("2026-12-15T15:00:00Z");
    badAmount["p_items"][0]["quantity"] = "dos";
    // Text that is not JSON and the quantity "dos" each drop their own sale, without an exception
    // and without touching the third, which gives 1 and 100.
    const QList<OutboxOp> ops{broken, op(badAmount), op(oneItemSale("2026-12-15T15:00:00Z"))};
    EXPECT_EQ(pendingSales(ops, kStart, kEnd), (PendingSales{1, Decimal(100)}));
}
