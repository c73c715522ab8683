/*
 * Checks how report rows are read from JSON, summed into totals, spread over chart slots and set
 * against the previous period. Small helpers build the JSON, ReportRow::fromJson reads it, and
 * ReportTotals or reportFromRows works on the result, so no database, server or running clock is
 * involved. The current time is handed in as a plain argument, which lets one set of rows be
 * judged at several moments. Text that can't be read must end in a FormatException instead of a
 * partly filled report.
 */
#include "core/errors.h"
#include "core/time/business_time.h"
#include "features/reports/data/report_data.h"
#include "support/business_time_guard.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The revenue is taken as Json so that a test can pass a number or a text. The fields of `extra`
// are merged last, so they add to the three basic ones and would replace one of the same name.
Json row(const char* period, int count, Json revenue, Json extra = Json::object()) {
    Json made{{"period", period}, {"sales_count", count}, {"revenue_cup", std::move(revenue)}};
    made.update(extra);
    return made;
}

// Goes through the real row reader, so a row that can't be read throws here before there are any
// totals. An empty array gives totals over no rows.
ReportTotals totalsOf(const Json& rows) {
    QList<ReportRow> read;
    for (const Json& each : rows)
        read.append(ReportRow::fromJson(each));
    return ReportTotals(read);
}

TEST(ReportDataTest, RowsReadTheirBucketAndAmounts) {
    // Amounts may come as numbers or as numeric text. The count is cut, not rounded, so 4.9
    // becomes 4. A null pending amount reads as zero, while the expenses field, left out
    // altogether, stays without a value.
    const ReportRow full = ReportRow::fromJson(Json{{"period", "2025-03-07T00:00:00"},
                                                    {"sales_count", 4.9},
                                                    {"units", "12.5"},
                                                    {"revenue_cup", 1200},
                                                    {"collected_cup", "900"},
                                                    {"pending_cup", nullptr},
                                                    {"cost_cup", "700.25"},
                                                    {"gross_profit_cup", 499.75}});
    EXPECT_EQ(full.period, businessWall(QDate(2025, 3, 7)));
    EXPECT_EQ(full.salesCount, 4);
    EXPECT_EQ(full.units, Decimal::parse("12.5"));
    EXPECT_EQ(full.pendingCup, Decimal(0));
    EXPECT_EQ(full.costCup, Decimal::parse("700.25"));
    EXPECT_FALSE(full.expensesCup.has_value());

    // A date alone, and zoned texts on their fields as written: the offset moves neither the day nor the
    // hour.
    EXPECT_EQ(ReportRow::fromJson(row("2025-03-07", 0, 0)).period, businessWall(QDate(2025, 3, 7)));
    EXPECT_EQ(ReportRow::fromJson(row("2025-03-07T05:00:00Z", 0, 0)).period,
              businessWall(QDate(2025, 3, 7), QTime(5, 0)));
    EXPECT_EQ(ReportRow::fromJson(row("2025-03-07T00:00:00+00:00", 0, 0)).period,
              businessWall(QDate(2025, 3, 7)));

    struct Bad {
        const char* what;
        Json row;
    };
    // Each entry spoils one thing. The count is stricter than the amounts: "3" is refused as a
    // count, although "12.5" above is accepted as units.
    for (const Bad& bad :
         {Bad{"no period", Json{{"sales_count", 1}}}, Bad{"a period that is no date", row("ayer", 1, 0)},
          Bad{"a count as text", Json{{"period", "2025-03-07"}, {"sales_count", "3"}}},
          Bad{"an amount that is no number", row("2025-03-07", 1, "mucho")}}) {
        SCOPED_TRACE(bad.what);
        EXPECT_THROW(ReportRow::fromJson(bad.row), FormatException);
    }
}

TEST(ReportDataTest, OptionalSumsAreZeroWithoutRowsAndAbsentWhenNoRowHasThem) {
    // With no rows the optional sums are zero and the profit counts as known, so an empty period
    // shows figures instead of gaps.
    const ReportTotals none = totalsOf(Json::array());
    EXPECT_EQ(none.cost(), Decimal(0));
    EXPECT_EQ(none.grossProfit(), Decimal(0));
    EXPECT_EQ(none.expenses(), Decimal(0));
    EXPECT_EQ(none.netProfit(), Decimal(0));
    EXPECT_TRUE(none.hasProfit());

    // Rows exist here but none carries a cost, so the sum is absent, not zero: a zero would pass
    // the whole revenue of 750 off as profit.
    const ReportTotals withoutCost =
        totalsOf(Json::array({row("2025-03-03", 2, 500), row("2025-03-04", 1, 250)}));
    EXPECT_FALSE(withoutCost.cost().has_value());
    EXPECT_FALSE(withoutCost.hasProfit());
    EXPECT_EQ(withoutCost.revenue(), Decimal(750));
    EXPECT_EQ(withoutCost.salesCount(), 3);

    // One row with the field is enough for a sum, and rows without it add nothing: 300 + 60.5 =
    // 360.5. The net profit comes from the last row alone and may be negative.
    const ReportTotals someCost =
        totalsOf(Json::array({row("2025-03-03", 2, 500, {{"cost_cup", 300}}), row("2025-03-04", 1, 250),
                              row("2025-03-05", 1, 100, {{"cost_cup", "60.5"}, {"net_profit_cup", -20}})}));
    EXPECT_EQ(someCost.cost(), Decimal::parse("360.5"));
    EXPECT_EQ(someCost.netProfit(), Decimal(-20));
}

TEST(ReportDataTest, UnsentSalesAddToTheCountAndRevenueOnly) {
    // Revenue goes from 1000 to 1200 and the count from 5 to 7. pending() is money still owed on
    // sales the server knows, so it stays at the server's 200 and doesn't grow to 400 with the
    // unsent 200.
    const ReportTotals server = totalsOf(
        Json::array({row("2025-03-03", 5, 1000,
                         {{"collected_cup", 800}, {"pending_cup", 200}, {"units", 7}, {"cost_cup", 600}})}));
    const ReportTotals both = server.withPending(PendingSales{2, Decimal(200)});
    EXPECT_EQ(both.revenue(), Decimal(1200));
    EXPECT_EQ(both.salesCount(), 7);
    EXPECT_EQ(both.pendingCount(), 2);
    EXPECT_EQ(both.collected(), Decimal(800));
    EXPECT_EQ(both.pending(), Decimal(200));
    EXPECT_EQ(both.units(), Decimal(7));
    EXPECT_EQ(both.cost(), Decimal(600));
    // No unsent sale: the totals stand as they were, whatever total comes with it.
    EXPECT_EQ(server.withPending(PendingSales{0, Decimal(999)}), server);
    // A cut keeps the rows before the day and drops the unsent sales.
    EXPECT_EQ(both.until(QDate(2025, 3, 4)).revenue(), Decimal(1000));
    // The day given is itself left out: the single row is dated 3 March, so cutting at the 4th
    // keeps it and cutting at the 3rd leaves nothing.
    EXPECT_EQ(both.until(QDate(2025, 3, 3)).revenue(), Decimal(0));
}

TEST(ReportDataTest, AverageAndSeries) {
    // The average is revenue by sale, kept to two decimals: 100 / 3 gives 33.33 and 100 / 8 gives
    // 12.5. Without sales it is zero, so nothing is divided by zero.
    EXPECT_EQ(totalsOf(Json::array({row("2025-03-03", 3, 100)})).average(), Decimal::parse("33.33"));
    EXPECT_EQ(totalsOf(Json::array({row("2025-03-03", 8, 100)})).average(), Decimal::parse("12.5"));
    EXPECT_EQ(totalsOf(Json::array()).average(), Decimal(0));

    // The week of Wednesday 5 March starts on Monday the 3rd, so slot 0 is the 3rd and slot 2 the
    // 5th. Two rows fall on the 5th and the later one stands: 35, not 65. The April row lies
    // outside the week and is passed over, and days without a row give zero.
    const Period week = Period::week(QDate(2025, 3, 5));
    const ReportTotals rows =
        totalsOf(Json::array({row("2025-03-03", 1, 10), row("2025-03-05", 1, 30),
                              row("2025-03-05T00:00:00", 1, 35), row("2025-04-01", 1, 99)}));
    const auto revenue = [](const ReportRow& r) { return r.revenueCup; };
    EXPECT_EQ(rows.series(week, revenue), (QList<Decimal>{10, 0, 35, 0, 0, 0, 0}));
    // A year has one slot for each month, counted from zero, so March is 2 and April is 3. The
    // three March rows share a slot and again the last one, 35, stands instead of a sum.
    const Period year = Period::year(QDate(2025, 1, 1));
    const QList<Decimal> months = rows.series(year, revenue);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months[2], Decimal(35));
    EXPECT_EQ(months[3], Decimal(99));
}

// The order of the answers is fixed: current rows, previous rows, best sellers, categories.
// Without the last one the list has three entries, which must still be read.
Json answers(Json current, Json previous, bool categories = true) {
    Json all = Json::array({std::move(current), std::move(previous),
                            Json::array({Json{{"name", "Arroz"}, {"units", "3.5"}, {"revenue_cup", 1120}}})});
    if (categories)
        all.push_back(Json::array({Json{{"category", "Alimentos"}, {"revenue_cup", 1120}, {"units", 9}}}));
    return all;
}

TEST(ReportDataTest, ACurrentPeriodIsComparedWithTheSameElapsedDaysBefore) {
    // The previous total grows with the days elapsed in March: 100 on the first day, 100 + 200 +
    // 400 = 700 on the third, and all 1500 once March is over. The row of 20 February shows that
    // later days are held back until then.
    const Json lastMonth = Json::array({row("2025-02-01", 1, 100), row("2025-02-02", 1, 200),
                                        row("2025-02-03", 1, 400), row("2025-02-20", 1, 800)});
    const Period march = Period::month(QDate(2025, 3, 1));
    struct Case {
        const char* what;
        QDateTime now;
        int previousRevenue;
    };
    for (const Case& c : {Case{"on its first day", businessWall(QDate(2025, 3, 1), QTime(9, 0)), 100},
                          Case{"on its third day", businessWall(QDate(2025, 3, 3), QTime(23, 0)), 700},
                          Case{"once it is over", businessWall(QDate(2025, 4, 2)), 1500}}) {
        SCOPED_TRACE(c.what);
        const PeriodReport report =
            reportFromRows(answers(Json::array(), lastMonth), march, std::nullopt, c.now);
        EXPECT_EQ(report.previous.revenue(), Decimal(c.previousRevenue));
    }
    // A missing fourth answer means an empty category list, not an error. The saved time is handed
    // on to the report unchanged.
    const QDateTime saved = QDateTime(QDate(2025, 3, 2), QTime(8, 0));
    const PeriodReport three =
        reportFromRows(answers(Json::array({row("2025-03-01", 2, 50)}), lastMonth, false), march, saved,
                       businessWall(QDate(2025, 4, 2)));
    EXPECT_TRUE(three.categories.isEmpty());
    EXPECT_EQ(three.current.revenue(), Decimal(50));
    ASSERT_EQ(three.topProducts.size(), 1);
    EXPECT_EQ(three.topProducts[0].units, Decimal::parse("3.5"));
    EXPECT_EQ(three.savedAt, saved);
    EXPECT_EQ(reportFromRows(answers(Json::array(), lastMonth), march, std::nullopt,
                             businessWall(QDate(2025, 4, 2)))
                  .categories.size(),
              1);
}

TEST(ReportDataTest, AnswersThatDoNotReadFailTheWholeReport) {
    const Period week = Period::week(QDate(2025, 3, 5));
    struct Case {
        const char* what;
        Json answers;
    };
    const Json ok = Json::array();
    // The slots that aren't under test hold an empty list, which reads well, so each failure comes
    // from the one broken part. Two answers are too few, since just the categories may be missing.
    const Case cases[] = {
        {"not a list", Json::object()},
        {"two answers", Json::array({ok, ok})},
        {"a report that is an object", Json::array({Json::object(), ok, ok, ok})},
        {"a best seller without a name", Json::array({ok, ok, Json::array({Json{{"units", 1}}}), ok})},
        {"a category without a name", Json::array({ok, ok, ok, Json::array({Json{{"revenue_cup", 1}}})})},
        {"a row without its date", Json::array({Json::array({Json{{"sales_count", 1}}}), ok, ok, ok})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(reportFromRows(c.answers, week, std::nullopt, businessWall(QDate(2025, 3, 5))),
                     FormatException);
    }
}

TEST(ReportDataTest, ChangeIsMeasuredAgainstTheSizeOfThePreviousFigure) {
    struct Case {
        int current;
        int previous;
        std::optional<double> ratio;
    };
    // The ratio is the difference over the absolute previous figure. From -100 to -50 that is 50 /
    // 100 = 0.5; dividing by -100 itself would turn the improvement into a fall. Against zero
    // there is no ratio at all.
    for (const Case& c :
         {Case{120, 100, 0.2}, Case{80, 100, -0.2}, Case{0, 100, -1.0}, Case{50, 0, std::nullopt},
          // A loss that shrinks is a rise; one that grows is a fall.
          Case{-50, -100, 0.5}, Case{-150, -100, -0.5}, Case{100, -100, 2.0}}) {
        SCOPED_TRACE(testing::Message() << c.current << " against " << c.previous);
        const std::optional<double> ratio = changeRatio(Decimal(c.current), Decimal(c.previous));
        // This has to be an ASSERT: it ends the test on a mismatch, before the expected ratio is
        // dereferenced below without a value.
        ASSERT_EQ(ratio.has_value(), c.ratio.has_value());
        if (ratio)
            EXPECT_DOUBLE_EQ(*ratio, *c.ratio);
    }
}

} // namespace
