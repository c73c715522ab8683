/*
 * Checks the pure rules behind the statistics screen, with no backend or widget: which bucket a
 * report row falls in, which labels, names and sentences a period or report gives, and the
 * geometry of the bar chart. Small builders turn literals into rows, totals, products and reports
 * that go straight into the functions under test. The bucket tests also depend on the time zone of
 * the process, which is global, so their fixture sets it for the length of a test and puts it back
 * afterwards.
 */
#include "core/time/business_time.h"
#include "features/reports/data/report_data.h"
#include "features/reports/ui/bar_chart.h"
#include "features/statistics/data/statistics_texts.h"
#include "support/business_time_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_set>

using namespace verallo;
using namespace verallo::test;

namespace {

// The computer's own zone for a test: bucket keys must not depend on it.
class DeviceZone {
public:
    // The old value is copied into a string before qputenv, since the pointer from getenv may not
    // survive a change to the environment. tzset makes the C library read TZ again.
    explicit DeviceZone(const char* zone) {
        if (const char* before = std::getenv("TZ"))
            m_before = before;
        qputenv("TZ", zone);
        tzset();
    }
    // A TZ that was not set is removed again rather than left empty, because an empty value can
    // mean another zone.
    ~DeviceZone() {
        if (m_before)
            qputenv("TZ", QByteArray(m_before->c_str()));
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_before;
};

Json row(const char* period, int revenue) {
    return Json{{"period", period}, {"sales_count", 1}, {"revenue_cup", revenue}};
}

ReportTotals totalsOf(std::initializer_list<Json> rows) {
    QList<ReportRow> read;
    for (const Json& each : rows)
        read.append(ReportRow::fromJson(each));
    return ReportTotals(read);
}

const auto revenueOf = [](const ReportRow& r) { return r.revenueCup; };

class BucketsTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the computer's zone is in place
    // before the guard exists and is put back after it has gone.
    DeviceZone zone{"America/Havana"};
    BusinessTimeGuard time;
};

// Havana moves its clocks at midnight: on 8 March 2026 00:00 becomes 01:00, so that day's midnight does not
// exist there, and a row written with any zone names the day its fields say.
TEST_F(BucketsTest, RowsFallInTheBucketOfTheDateAsWritten) {
    applyBusinessTimeZone(Json::array(), QStringLiteral("America/Havana"));
    struct Case {
        const char* period;
        Period shown;
        int bucket;
    };
    // This week is 2 to 8 March and the next starts on the 9th, so the day the clocks change is
    // the last bucket of the first one.
    const Period week = Period::week(QDate(2026, 3, 4));
    const Period nextWeek = Period::week(QDate(2026, 3, 9));
    const Period march = Period::month(QDate(2026, 3, 1));
    const Period year = Period::year(QDate(2026, 6, 1));
    // The written date decides and the offset is ignored. 2026-03-07T00:00:00+00:00 is 19:00 on
    // the 6th in Havana and would land in bucket 4 if converted; as written it belongs in 5. In a
    // year the bucket is the month less one, so November is 10.
    for (const Case& c : {
             Case{"2026-03-02", week, 0},
             Case{"2026-03-03T00:00:00", week, 1},
             // Read as an instant on Havana's clock these would be the evening before.
             Case{"2026-03-07T00:00:00+00:00", week, 5},
             Case{"2026-03-07T00:00:00.000Z", week, 5},
             // The midnight Havana skips, and the first one after the change.
             Case{"2026-03-08T00:00:00-05:00", week, 6},
             Case{"2026-03-09T00:00:00-04:00", nextWeek, 0},
             Case{"2026-03-08T00:00:00-05:00", march, 7},
             Case{"2026-03-31T00:00:00+02:00", march, 30},
             Case{"2026-11-01T00:00:00-04:00", year, 10},
             Case{"2026-12-01T00:00:00Z", year, 11},
         }) {
        SCOPED_TRACE(c.period);
        const QList<Decimal> series = totalsOf({row(c.period, 50)}).series(c.shown, revenueOf);
        ASSERT_EQ(series.size(), c.shown.buckets().size());
        // The other buckets must be 0, so revenue counted twice or also put on a neighbouring day
        // fails as well.
        for (qsizetype i = 0; i < series.size(); ++i)
            EXPECT_EQ(series[i], Decimal(i == c.bucket ? 50 : 0)) << "bucket " << i;
    }
}

TEST_F(BucketsTest, BucketsCountCalendarDaysAcrossTheClockChanges) {
    // Sunday the 8th belongs to the week that began on Monday the 2nd. That Sunday has 23 hours,
    // so stepping by blocks of 24 hours could slip from one date to another.
    const QList<QDate> week = Period::week(QDate(2026, 3, 8)).buckets();
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.first(), QDate(2026, 3, 2));
    EXPECT_EQ(week.last(), QDate(2026, 3, 8));
    // The autumn change (back an hour at 01:00 on 1 November) neither adds nor drops a day.
    const QList<QDate> november = Period::month(QDate(2026, 11, 20)).buckets();
    ASSERT_EQ(november.size(), 30);
    // The dates are compared one by one because a count of 30 alone would not show a day repeated
    // and another skipped.
    for (qsizetype i = 0; i < november.size(); ++i)
        EXPECT_EQ(november[i], QDate(2026, 11, 1).addDays(i));
}

TEST(PeriodIdentityTest, PeriodsBuiltApartAreOneKey) {
    // A Wednesday and a Sunday of one week both give 2 to 8 March. They must be equal and hash
    // alike, or a lookup keyed by period would treat them as two.
    const Period a = Period::week(QDate(2026, 3, 4));
    const Period b = Period::week(QDate(2026, 3, 8));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(qHash(a), qHash(b));
    // The same days as a custom range are another period: they are compared and named differently.
    const Period custom = Period::custom(QDate(2026, 3, 2), QDate(2026, 3, 8));
    EXPECT_NE(a, custom);
    EXPECT_NE(a, Period::week(QDate(2026, 3, 9)));
    // Unequal periods may legally share a hash, but these three, which start within a day of each
    // other, are expected not to. The set keeps one entry per distinct value, so a collision would
    // leave fewer than 3.
    std::unordered_set<std::size_t> hashes{a.hash(), custom.hash(), Period::month(QDate(2026, 3, 1)).hash()};
    EXPECT_EQ(hashes.size(), 3u);
}

TEST(ChartLabelsTest, EachGranularityHasItsLabels) {
    EXPECT_EQ(chartLabels(Period::week(QDate(2026, 3, 4))),
              (QStringList{"lu", "ma", "mi", "ju", "vi", "sá", "do"}));
    EXPECT_EQ(chartLabels(Period::year(QDate(2025, 1, 1))),
              (QStringList{"E", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"}));
    // A month labels one bucket in seven from the first: index 0 is day 1, index 7 is day 8, up to
    // index 28. The rest hold an empty label, so the list keeps one entry per day and its indexes
    // still match the buckets.
    const QStringList march = chartLabels(Period::month(QDate(2025, 3, 1)));
    ASSERT_EQ(march.size(), 31);
    QStringList shown;
    for (qsizetype i = 0; i < march.size(); ++i)
        if (!march[i].isEmpty())
            shown << QString::number(i) + QLatin1Char('=') + march[i];
    EXPECT_EQ(shown, (QStringList{"0=1", "7=8", "14=15", "21=22", "28=29"}));
    // Over 62 days the buckets are months, from the month of the first day.
    EXPECT_EQ(chartLabels(Period::custom(QDate(2025, 1, 15), QDate(2025, 4, 20))),
              (QStringList{"E", "F", "M", "A"}));

    // The name follows the granularity of the period: a bucket of a year is a month, a bucket of a
    // week is a day with its weekday.
    EXPECT_EQ(bucketName(Period::year(QDate(2025, 1, 1)), QDate(2025, 3, 1)), "Marzo 2025");
    EXPECT_EQ(bucketName(Period::week(QDate(2025, 3, 5)), QDate(2025, 3, 3)), "Lunes 3 de marzo");
}

// Without a profit the field stays empty, which is not the same as 0: mostProfitable leaves such a
// product out.
TopProduct product(const char* name, const char* units, std::optional<int> profit = std::nullopt) {
    TopProduct made;
    made.name = QString::fromUtf8(name);
    made.units = Decimal::parse(units);
    if (profit)
        made.grossProfitCup = Decimal(*profit);
    return made;
}

// Revenue goes in through one pending sale because row takes whole numbers and the limits need
// values such as 101.99. The current row carries 0, so the total is exactly the amount given.
PeriodReport reportOf(const char* revenue, const char* previous, QList<TopProduct> top = {}) {
    PeriodReport report;
    report.current = totalsOf({row("2026-03-02", 0)}).withPending(PendingSales{1, Decimal::parse(revenue)});
    report.previous = totalsOf({}).withPending(PendingSales{1, Decimal::parse(previous)});
    report.topProducts = std::move(top);
    return report;
}

TEST(InsightsTest, TheChangeThenTheBestSellerByUnits) {
    const QString before = QStringLiteral("la semana anterior");
    struct Case {
        const char* revenue;
        const char* previous;
        QStringList sentences;
    };
    // Against 100, 102 is 2 % more and already a rise, while 101.99 is not; 98.1 still counts as
    // about the same and 97 as a fall. With 0 before there is no percentage to take, so no
    // sentence appears even when there is revenue now.
    for (const Case& c : {
             Case{"102", "100", {"Vendiste más que la semana anterior."}},
             Case{"98.1", "100", {"Vendiste casi lo mismo que la semana anterior."}},
             Case{"101.99", "100", {"Vendiste casi lo mismo que la semana anterior."}},
             Case{"97", "100", {"Tus ventas bajaron con respecto a la semana anterior."}},
             Case{"0", "100", {"Tus ventas bajaron con respecto a la semana anterior."}},
             Case{"50", "0", {}},
             Case{"0", "0", {}},
         }) {
        SCOPED_TRACE(std::string(c.revenue) + " vs " + c.previous);
        EXPECT_EQ(statsInsights(reportOf(c.revenue, c.previous), before), c.sentences);
    }
    // The most units wins, the earlier among equals; a product without units is never the best.
    const QStringList withBest = statsInsights(reportOf("50", "0",
                                                        {product("Sin salida", "0"), product("Pan", "12.5"),
                                                         product("<b>Café</b>", "30"), product("Té", "30")}),
                                               before);
    // A previous revenue of 0 silences the sentence about the change and leaves just this one.
    // Café and Té tie at 30 units, and Café comes first in the list.
    EXPECT_EQ(withBest, (QStringList{"Tu producto más vendido fue <b>Café</b>."}));
    EXPECT_TRUE(statsInsights(reportOf("50", "0", {product("Sin salida", "0")}), before).isEmpty());
}

TEST(StatisticsTextsTest, BestBucketsProfitableProductsAndNoSalesTitles) {
    const auto values = [](std::initializer_list<int> all) {
        QList<Decimal> made;
        for (int each : all)
            made << Decimal(each);
        return made;
    };
    // Takes up to three buckets by value, above zero only: 40, 40 and 30 win over 25 and 10.
    // Between equal values the earlier index goes first.
    EXPECT_EQ(bestBuckets(values({10, 0, 40, 25, 40, -5, 30})), (QList<int>{2, 4, 6}));
    EXPECT_EQ(bestBuckets(values({0, -3, 7})), (QList<int>{2}));
    EXPECT_TRUE(bestBuckets(values({0, 0, -1})).isEmpty());

    // B has no profit and is left out. The others go from high to low, with A before D at 50 as in
    // the input, and a loss still ranks, so E closes the list with -10.
    const QList<TopProduct> profitable =
        mostProfitable({product("A", "1", 50), product("B", "1"), product("C", "1", 90),
                        product("D", "1", 50), product("E", "1", -10)});
    QStringList names;
    for (const TopProduct& each : profitable)
        names << each.name;
    EXPECT_EQ(names, (QStringList{"C", "A", "D", "E"}));

    const QDate day(2026, 3, 4);
    struct Case {
        Period period;
        bool current;
        const char* title;
    };
    // The flag tells whether the period is the current one and switches esta to esa and este to
    // ese. A custom range has the same title either way.
    for (const Case& c : {Case{Period::week(day), true, "Aún no hay ventas esta semana"},
                          Case{Period::week(day), false, "Aún no hay ventas esa semana"},
                          Case{Period::month(day), true, "Aún no hay ventas este mes"},
                          Case{Period::month(day), false, "Aún no hay ventas ese mes"},
                          Case{Period::year(day), true, "Aún no hay ventas este año"},
                          Case{Period::year(day), false, "Aún no hay ventas ese año"},
                          Case{Period::custom(day, day), true, "Aún no hay ventas en este período"},
                          Case{Period::custom(day, day), false, "Aún no hay ventas en este período"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(noSalesTitle(c.period, c.current), QString::fromUtf8(c.title));
    }
    EXPECT_TRUE(statisticsFootnote(false).endsWith("Ves solo tus ventas."));
    EXPECT_TRUE(statisticsFootnote(true).endsWith("el día de la venta."));
}

TEST(BarChartRulesTest, SlotsHeightsAndTones) {
    using namespace bar_chart;
    // The gap between slots drops from 8 px to 3 once there are more than 20 bars.
    EXPECT_EQ(gap(20), 8);
    EXPECT_EQ(gap(21), 3);
    // 7 bars over 400 px: (400 − 48) / 7 is over 40.
    EXPECT_EQ(slotWidth(400, 7), 40);
    // 30 gaps of 3 leave 310 px, 10 for each of 31 bars. With 365 bars the gaps alone need 1092
    // px, more than the 300 there are, so the width stops at its minimum of 2.
    EXPECT_NEAR(slotWidth(400, 31), (400 - 3 * 30) / 31.0, 1e-9);
    EXPECT_EQ(slotWidth(300, 365), 2);
    // Spread with equal space between: the last slot ends at the right edge.
    EXPECT_NEAR(slotLeft(400, 7, 6) + slotWidth(400, 7), 400, 1e-9);
    // A single slot has no neighbour to share the spare width with, so it sits at the left edge.
    EXPECT_EQ(slotLeft(400, 1, 0), 0);
    // The empty part of a slot takes a tap; the space between slots does not.
    EXPECT_EQ(slotAt(1, 400, 7), 0);
    EXPECT_EQ(slotAt(399, 400, 7), 6);
    // Seven slots of 40 leave 120 px, spread as six spaces of 20. Slot 0 ends at 40 and slot 1
    // starts at 60, so 45 falls between them.
    EXPECT_EQ(slotAt(45, 400, 7), std::nullopt);

    // Without a choice the highest positive value is shown, the first among equals, and none when
    // nothing is above zero. A chosen index wins even over a bar of 0.
    EXPECT_EQ(shownIndex({0, 0, 0}, std::nullopt), std::nullopt);
    EXPECT_EQ(shownIndex({}, std::nullopt), std::nullopt);
    EXPECT_EQ(shownIndex({3, 9, 9, 1}, std::nullopt), 1);
    EXPECT_EQ(shownIndex({3, 9, 9, 1}, 3), 3);
    EXPECT_EQ(shownIndex({0, 0}, 1), 1);

    // Takes the fraction, then the value. Zero and losses leave a stub of 2 px; a positive value
    // gets at least 4, since 0.001 of 180 px would be 0.18 and look like no sale.
    EXPECT_EQ(barHeight(0, 0), 2);
    EXPECT_EQ(barHeight(0, -40), 2);
    EXPECT_EQ(barHeight(0.001, 1), 4);
    EXPECT_EQ(barHeight(1, 10), 180);
    // The fraction is taken against the highest value, so 10 of 20 is 0.5. A loss gives 0, and so
    // does a highest value below zero, which would otherwise turn the sign around.
    EXPECT_EQ(targetFraction(-40, {-40, 20}), 0);
    EXPECT_EQ(targetFraction(5, {-40, -1}), 0);
    EXPECT_EQ(targetFraction(10, {10, 20}), 0.5);

    // The time grows with the argument until it reaches its ceiling: 420 + 20 × 18 = 780, and 300
    // takes no longer than 20.
    EXPECT_EQ(growMs(0), 420);
    EXPECT_EQ(growMs(20), 780);
    EXPECT_EQ(growMs(300), 780);
    EXPECT_EQ(radius(10), 2);
    EXPECT_EQ(radius(10.5), 6);

    // Takes the value, its index and the shown index. A 0 keeps the track tone even when
    // highlighted; a loss is not treated as 0 and gets the tone of a bar that is not shown.
    EXPECT_EQ(toneOf(0, 2, 2), Tone::Track);
    EXPECT_EQ(toneOf(5, 2, 2), Tone::Shown);
    EXPECT_EQ(toneOf(-5, 1, 2), Tone::Other);
}

} // namespace
