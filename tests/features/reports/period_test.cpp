/*
 * Tests the value that stands for a report's span of days: week, month, year or a range of the
 * user's own. Periods are built from calendar dates and compared by their bounds, their
 * neighbours, their labels and the buckets a chart would use. The start is the first day and the
 * end is the day after the last, a rule that the length, the current and future checks and the
 * instants sent to the server all rest on. Times are business wall times, and one case sets the
 * Havana zone to prove that clock changes move no date.
 */
#include "core/json/json.h"
#include "core/time/business_time.h"
#include "features/reports/data/period.h"
#include "support/business_time_guard.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// A moment in business time on the given day, noon unless an hour is given, so that cases which
// care about the day alone stay away from midnight.
QDateTime wall(int y, int m, int d, int h = 12) {
    return businessWall(QDate(y, m, d), QTime(h, 0));
}

TEST(PeriodTest, EachKindHoldsTheDayItWasBuiltFrom) {
    struct Case {
        const char* what;
        Period period;
        QDate start;
        QDate end;
        int days;
    };
    // Weeks start on Monday: Sunday 9 March 2025 belongs to the week of the 3rd, whose end is the
    // 10th. The user's own range is given with its last day included, so 1 to 15 March ends on the
    // 16th and has 15 days.
    const Case cases[] = {
        {"week of a Sunday", Period::week(QDate(2025, 3, 9)), QDate(2025, 3, 3), QDate(2025, 3, 10), 7},
        {"week of a Monday", Period::week(QDate(2025, 3, 3)), QDate(2025, 3, 3), QDate(2025, 3, 10), 7},
        {"week across a year", Period::week(QDate(2026, 1, 1)), QDate(2025, 12, 29), QDate(2026, 1, 5), 7},
        {"December", Period::month(QDate(2025, 12, 17)), QDate(2025, 12, 1), QDate(2026, 1, 1), 31},
        {"a leap February", Period::month(QDate(2024, 2, 29)), QDate(2024, 2, 1), QDate(2024, 3, 1), 29},
        {"a year", Period::year(QDate(2024, 7, 4)), QDate(2024, 1, 1), QDate(2025, 1, 1), 366},
        {"custom", Period::custom(QDate(2025, 3, 1), QDate(2025, 3, 15)), QDate(2025, 3, 1),
         QDate(2025, 3, 16), 15},
        {"custom of one day", Period::custom(QDate(2025, 3, 1), QDate(2025, 3, 1)), QDate(2025, 3, 1),
         QDate(2025, 3, 2), 1},
        {"of(custom) is the week", Period::of(PeriodKind::custom, QDate(2025, 3, 5)), QDate(2025, 3, 3),
         QDate(2025, 3, 10), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.period.start(), c.start);
        EXPECT_EQ(c.period.end(), c.end);
        EXPECT_EQ(c.period.days(), c.days);
    }
    // A kind and one day don't make a range of the user's own, so the week of that day is given,
    // and its kind says so.
    EXPECT_EQ(Period::of(PeriodKind::custom, QDate(2025, 3, 5)).kind(), PeriodKind::week);
}

TEST(PeriodTest, StepsGoByCalendarDatesOfTheirKind) {
    struct Case {
        const char* what;
        Period from;
        Period next;
        Period previous;
    };
    // Months and years step to the neighbour of their kind, whatever its length. A range of the
    // user's own moves by its own number of days: 15 days from 1 March are followed by 16 to 30
    // March and preceded by 14 to 28 February.
    const Case cases[] = {
        {"week", Period::week(QDate(2025, 3, 5)), Period::week(QDate(2025, 3, 10)),
         Period::week(QDate(2025, 2, 24))},
        {"January", Period::month(QDate(2025, 1, 20)), Period::month(QDate(2025, 2, 1)),
         Period::month(QDate(2024, 12, 1))},
        {"December", Period::month(QDate(2025, 12, 2)), Period::month(QDate(2026, 1, 1)),
         Period::month(QDate(2025, 11, 1))},
        {"year", Period::year(QDate(2025, 6, 1)), Period::year(QDate(2026, 1, 1)),
         Period::year(QDate(2024, 1, 1))},
        {"custom", Period::custom(QDate(2025, 3, 1), QDate(2025, 3, 15)),
         Period::custom(QDate(2025, 3, 16), QDate(2025, 3, 30)),
         Period::custom(QDate(2025, 2, 14), QDate(2025, 2, 28))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.from.next(), c.next);
        EXPECT_EQ(c.from.previous(), c.previous);
        // A step forward and one back must end on the same period, or the arrows would drift.
        EXPECT_EQ(c.from.next().previous(), c.from);
    }
}

// Havana moves its clocks on 8 March 2026 (00:00 becomes 01:00) and back on 1 November: the periods around
// them still start on midnight of the right days and step to the right weeks, and their bounds reach the
// server as the instants of those midnights.
TEST(PeriodTest, DaylightSavingChangesMoveNoDayOfAPeriod) {
    BusinessTimeGuard guard;
    // The time-zone database alone, with its November change.
    applyBusinessTimeZone(Json::array(), QStringLiteral("America/Havana"));
    struct Case {
        const char* what;
        Period period;
        QDate start;
        QDate last;
        QDate previousStart;
        const char* utcStart;
        const char* utcEnd;
    };
    // Havana is five hours behind UTC in winter and four in summer, so local midnight is 05:00Z or
    // 04:00Z. The week of the spring change runs from 05:00Z to 04:00Z, 167 hours, and that of the
    // autumn change lasts 169.
    const Case cases[] = {
        {"the week that ends on the spring change", Period::week(QDate(2026, 3, 8)), QDate(2026, 3, 2),
         QDate(2026, 3, 8), QDate(2026, 2, 23), "2026-03-02T05:00:00.000Z", "2026-03-09T04:00:00.000Z"},
        {"the week after it", Period::week(QDate(2026, 3, 11)), QDate(2026, 3, 9), QDate(2026, 3, 15),
         QDate(2026, 3, 2), "2026-03-09T04:00:00.000Z", "2026-03-16T04:00:00.000Z"},
        {"March", Period::month(QDate(2026, 3, 31)), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 2, 1),
         "2026-03-01T05:00:00.000Z", "2026-04-01T04:00:00.000Z"},
        {"the week of the autumn change", Period::week(QDate(2026, 11, 1)), QDate(2026, 10, 26),
         QDate(2026, 11, 1), QDate(2026, 10, 19), "2026-10-26T04:00:00.000Z", "2026-11-02T05:00:00.000Z"},
        {"the week after it", Period::week(QDate(2026, 11, 4)), QDate(2026, 11, 2), QDate(2026, 11, 8),
         QDate(2026, 10, 26), "2026-11-02T05:00:00.000Z", "2026-11-09T05:00:00.000Z"},
        {"seven custom days over the change", Period::custom(QDate(2026, 3, 5), QDate(2026, 3, 11)),
         QDate(2026, 3, 5), QDate(2026, 3, 11), QDate(2026, 2, 26), "2026-03-05T05:00:00.000Z",
         "2026-03-12T04:00:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.period.start(), c.start);
        EXPECT_EQ(c.period.last(), c.last);
        // Days are counted on the calendar. Dividing the 167 hours of the spring week by 24 would
        // give 6 whole days and not 7.
        EXPECT_EQ(c.period.days(), c.period.kind() == PeriodKind::month ? 31 : 7);
        // A step back by fixed hours would miss midnight by one hour across a change, so the date
        // reached is checked too.
        EXPECT_EQ(c.period.previous().start(), c.previousStart);
        EXPECT_EQ(c.period.utcStart(), QLatin1String(c.utcStart));
        EXPECT_EQ(c.period.utcEnd(), QLatin1String(c.utcEnd));
    }
}

TEST(PeriodTest, CurrentAndFutureFollowTheBusinessClock) {
    const Period week = Period::week(QDate(2025, 3, 5));
    // The first instant of Monday belongs to the week, as does the last millisecond of Sunday. The
    // midnight that ends the week already belongs to the next, so no moment falls in two weeks or
    // between them.
    EXPECT_TRUE(week.isCurrentAt(businessWall(QDate(2025, 3, 3))));
    EXPECT_TRUE(week.isCurrentAt(businessWall(QDate(2025, 3, 9), QTime(23, 59, 59, 999))));
    EXPECT_FALSE(week.isCurrentAt(businessWall(QDate(2025, 3, 10))));
    EXPECT_FALSE(week.isCurrentAt(businessWall(QDate(2025, 3, 2), QTime(23, 59))));
    EXPECT_FALSE(week.isFutureAt(wall(2025, 3, 5)));
    EXPECT_TRUE(week.next().isFutureAt(wall(2025, 3, 5)));
    // A period stops being future at its very first instant: at 00:00 on 10 March the next week is
    // current.
    EXPECT_FALSE(week.next().isFutureAt(wall(2025, 3, 10, 0)));
}

TEST(PeriodTest, GranularityGoesByMonthForAYearOrMoreThan62Days) {
    // January, February and three days of March 2025 are 31 + 28 + 3 = 62 days, the longest range
    // still shown by day. One day more gives 63 and goes by month.
    EXPECT_EQ(Period::custom(QDate(2025, 1, 1), QDate(2025, 3, 3)).granularity(), "day");
    EXPECT_EQ(Period::custom(QDate(2025, 1, 1), QDate(2025, 3, 4)).granularity(), "month");
    EXPECT_EQ(Period::year(QDate(2025, 1, 1)).granularity(), "month");
    EXPECT_EQ(Period::month(QDate(2025, 1, 31)).granularity(), "day");
    EXPECT_EQ(Period::week(QDate(2025, 1, 31)).granularity(), "day");

    // These 96 days go by month. Each bucket is named by the first of its month, so the first one,
    // 1 January, lies before the period's own start on the 15th.
    const QList<QDate> months = Period::custom(QDate(2025, 1, 15), QDate(2025, 4, 20)).buckets();
    EXPECT_EQ(months,
              (QList<QDate>{QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2025, 3, 1), QDate(2025, 4, 1)}));
    EXPECT_EQ(Period::year(QDate(2025, 5, 5)).buckets().size(), 12);
    const QList<QDate> days = Period::week(QDate(2025, 3, 5)).buckets();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.first(), QDate(2025, 3, 3));
    // Day buckets stop at the last day included, not at the end date, which is the 10th.
    EXPECT_EQ(days.last(), QDate(2025, 3, 9));
}

TEST(PeriodTest, LabelsAndComparisonNamesAreSpanish) {
    struct Case {
        Period period;
        const char* label;
        const char* currentName;
        const char* pastName;
    };
    // A week inside one month names it once and in full; one that crosses months shortens both
    // names, and leaves out the year even when it crosses into a new one. The user's own range is
    // written as two full dates.
    const Case cases[] = {
        {Period::week(QDate(2025, 3, 5)), "3–9 de marzo", "los mismos días de la semana anterior",
         "la semana anterior"},
        {Period::week(QDate(2025, 4, 30)), "28 de abr – 4 de may", "los mismos días de la semana anterior",
         "la semana anterior"},
        {Period::week(QDate(2025, 12, 31)), "29 de dic – 4 de ene", "los mismos días de la semana anterior",
         "la semana anterior"},
        {Period::month(QDate(2025, 3, 5)), "Marzo 2025", "los mismos días del mes anterior",
         "el mes anterior"},
        {Period::year(QDate(2025, 3, 5)), "2025", "el mismo tramo del año anterior", "el año anterior"},
        {Period::custom(QDate(2025, 3, 1), QDate(2025, 3, 15)), "01/03/25 – 15/03/25", "el período anterior",
         "el período anterior"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.period.label(), QString::fromUtf8(c.label));
        // At its start the period is still running, so it is compared with the same stretch of the
        // one before. Its end is already outside it, so the whole previous period is named. A
        // range of the user's own has one name for both.
        EXPECT_EQ(c.period.previousNameAt(c.period.startWall()), QString::fromUtf8(c.currentName));
        EXPECT_EQ(c.period.previousNameAt(c.period.endWall()), QString::fromUtf8(c.pastName));
    }
}

TEST(PeriodTest, PeriodsBuiltApartFromTheSameDaysAreOneKey) {
    // Tuesday the 4th and Saturday the 8th fall in the same week, and the day used to build it
    // leaves no trace.
    const Period a = Period::week(QDate(2025, 3, 4));
    const Period b = Period::week(QDate(2025, 3, 8));
    EXPECT_EQ(a, b);
    // Equal keys must hash alike, or a QHash would store one period twice.
    EXPECT_EQ(qHash(a), qHash(b));
    // Neither may come before the other, since an ordered map takes two keys as the same exactly
    // then.
    EXPECT_FALSE(a < b || b < a);
    // Same days, another kind: another period.
    const Period custom = Period::custom(a.start(), a.last());
    EXPECT_NE(custom, a);
    // The kind takes part in the order as well as in equality; without it an ordered map would
    // merge these two.
    EXPECT_TRUE(a < custom || custom < a);
    // The key is written in wall time without a zone, from the first midnight to the one after the
    // last day.
    EXPECT_EQ(a.boundsKey(), "2025-03-03T00:00:00.000:2025-03-10T00:00:00.000");
    EXPECT_EQ(periodKindName(PeriodKind::custom), "custom");
}

} // namespace
