/*
 * Converts instants to the business zone's wall readings and back, and checks both directions
 * against worked moments around clock changes. A reading is a QDateTime in UTC spec whose date and
 * time fields are the local ones. toBusinessWall and businessUtc use the current zone and rule
 * list, shared state that applyBusinessTimeZone sets, so a test that needs other settings applies
 * them before converting. A rule for the current zone overrides the time zone database within its
 * span, and the database answers elsewhere. A skipped reading maps to the first instant after the
 * gap, a repeated one to the earlier instant.
 */
#include "core/time/business_time.h"
#include "core/time/clock.h"
#include "support/business_time_guard.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failures: the instant or wall reading, with its spec.
static void PrintTo(const QDateTime& value, std::ostream* os) {
    *os << value.toString(Qt::ISODateWithMs).toStdString() << " (spec " << value.timeSpec() << ")";
}

using namespace verallo;
using namespace std::chrono_literals;

namespace {

const QString havana = QStringLiteral("America/Havana");
const QString madrid = QStringLiteral("Europe/Madrid");

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return businessWall(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Instants travel as milliseconds since the epoch and the offset as signed minutes added to UTC,
// so -240 turns 12:00 UTC into 08:00.
Json ruleJson(const QString& tz, const QDateTime& from, const QDateTime& until, int offsetMin) {
    return Json{{"tz", sstr(tz)},
                {"from_ms", from.toMSecsSinceEpoch()},
                {"until_ms", until.toMSecsSinceEpoch()},
                {"offset_min", offsetMin}};
}

// Input first, expected value second. UtcCase holds the same two types the other way round, so a
// row pasted from one table into the other still compiles but swaps input and expectation.
struct WallCase {
    const char* name;
    QDateTime instant;
    QDateTime wall;
};

struct UtcCase {
    const char* name;
    QDateTime wall;
    QDateTime instant;
};

class BusinessTime : public ::testing::Test {
protected:
    test::BusinessTimeGuard m_guard;

    static void expectWalls(const std::vector<WallCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QDateTime got = toBusinessWall(c.instant);
            EXPECT_EQ(got, c.wall);
            // QDateTime equality compares moments, so a result tagged with another zone could
            // still equal c.wall. The spec therefore needs its own check.
            EXPECT_EQ(got.timeSpec(), Qt::UTC);
        }
    }

    static void expectInstants(const std::vector<UtcCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(businessUtc(c.wall), c.instant);
        }
    }

    // Every instant near `around` maps to a reading that maps back to that instant, or to the earlier one
    // showing the same reading (never more than the hour a clock is turned back).
    static void sweep(const QDateTime& around) {
        // Both ends lie a whole number of ten-minute steps from `around`, so the transition
        // instant itself is one of the samples.
        for (QDateTime t = around.addDays(-1); t <= around.addDays(1); t = t.addSecs(10 * 60)) {
            SCOPED_TRACE(t.toString(Qt::ISODate).toStdString());
            const QDateTime w = toBusinessWall(t);
            const QDateTime back = businessUtc(w);
            // The reading comes from a real instant, so it is never a skipped one and must survive
            // the round trip exactly. For 05:30 UTC on 2 November 2025 it is 00:30, back is 04:30
            // UTC, and the gap to t is the full 3600 seconds allowed below.
            ASSERT_EQ(toBusinessWall(back), w);
            ASSERT_GE(back.secsTo(t), 0);
            ASSERT_LE(back.secsTo(t), 3600);
        }
    }

    static void expectDayLengths(const std::vector<std::pair<QDate, int>>& days) {
        for (const auto& [day, hours] : days) {
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
            // Where midnight is skipped, this is the first instant after the gap, which still
            // belongs to the day. For 9 March 2025 the day runs from 05:00 UTC to 04:00 UTC on the
            // 10th, 23 hours.
            const QDateTime start = businessUtc(businessWall(day));
            const QDateTime end = businessUtc(businessWall(day.addDays(1)));
            EXPECT_EQ(start.secsTo(end), hours * 3600);
            EXPECT_EQ(toBusinessWall(start).date(), day);
            // The end is exclusive: one millisecond earlier must still read as this day, or
            // neighbouring days would overlap or leave a hole.
            EXPECT_EQ(toBusinessWall(end.addMSecs(-1)).date(), day);
        }
    }

    // Computes the expectation from the installed time zone database, for dates where a literal
    // would tie the test to one release of the data. The local fields are wrapped again by
    // businessWall because comparing the zoned value directly would compare moments, not readings.
    static QDateTime databaseWall(const QDateTime& instant) {
        const QDateTime local = instant.toTimeZone(QTimeZone(sstr(havana).c_str()));
        return businessWall(local.date(), local.time());
    }
};

TEST_F(BusinessTime, DefaultsAreHavanaWithItsHeldOffsetRule) {
    EXPECT_EQ(businessZone(), havana);
    // The span starts and ends at 05:00 UTC, when a Havana clock at -240 shows 01:00. The test
    // changes no settings first, so it also pins what the other tests start from.
    const QList<TzRule> expected{TzRule{havana, utc(2026, 11, 1, 5), utc(2027, 11, 7, 5), -240}};
    EXPECT_EQ(businessTzRules(), expected);
    EXPECT_EQ(defaultTzRules(), expected);
}

TEST_F(BusinessTime, DefaultRuleHoldsHavanaAtMinusFourWithinItsSpan) {
    // Within the span the reading is the instant minus 240 minutes, so 12:00 UTC reads 08:00. The
    // span is half-open, which is why both borders are tested with the exact instant and with the
    // millisecond before it.
    expectWalls({
        {"inside the rule", utc(2026, 12, 15, 12), wall(2026, 12, 15, 8)},
        {"milliseconds kept", utc(2026, 12, 15, 12, 0, 0, 123), wall(2026, 12, 15, 8, 0, 0, 123)},
        {"instant given at another offset",
         QDateTime(QDate(2026, 12, 15), QTime(14, 0), Qt::OffsetFromUTC, 7200), wall(2026, 12, 15, 8)},
        {"start is inclusive (the database would say 00:00)", utc(2026, 11, 1, 5), wall(2026, 11, 1, 1)},
        {"just before the start: database, daylight time", utc(2026, 11, 1, 4, 59, 59, 999),
         wall(2026, 11, 1, 0, 59, 59, 999)},
        {"March 2027: no forward jump under the rule", utc(2027, 3, 14, 4, 30), wall(2027, 3, 14, 0, 30)},
        {"last instant of the rule", utc(2027, 11, 7, 4, 59, 59, 999), wall(2027, 11, 7, 0, 59, 59, 999)},
        {"end is exclusive: the database answers", utc(2027, 11, 7, 5), databaseWall(utc(2027, 11, 7, 5))},
    });
    // An instant is a valid answer only if the source that yields it also governs it. By the
    // database, 01:00 on 1 November 2026 would be 06:00 UTC, but that moment lies inside the rule,
    // so the rule's 05:00 UTC is right. Likewise midnight on 14 March 2027 exists under the rule
    // and needs no gap handling.
    expectInstants({
        {"midnight inside the rule", wall(2026, 12, 15), utc(2026, 12, 15, 4)},
        {"the rule answers where the database has a gap", wall(2027, 3, 14), utc(2027, 3, 14, 4)},
        {"rule start reached exactly", wall(2026, 11, 1, 1), utc(2026, 11, 1, 5)},
        {"before the rule: database, earlier of the repeated hour", wall(2026, 11, 1, 0, 30),
         utc(2026, 11, 1, 4, 30)},
        {"repeated hour at the rule's end: the rule's earlier instant", wall(2027, 11, 7, 0, 30),
         utc(2027, 11, 7, 4, 30)},
        {"after the rule: the database answers", wall(2027, 11, 7, 1),
         QDateTime(QDate(2027, 11, 7), QTime(1, 0), QTimeZone("America/Havana")).toUTC()},
    });
}

TEST_F(BusinessTime, DatabaseAnswersAroundHavanasMidnightClockChanges) {
    // An empty array removes the default rule, while the absent zone name leaves Havana in place,
    // so the database alone answers below.
    applyBusinessTimeZone(Json::array(), std::nullopt);
    ASSERT_TRUE(businessTzRules().isEmpty());

    expectWalls({
        {"2025 last instant before the jump", utc(2025, 3, 9, 4, 59, 59, 999),
         wall(2025, 3, 8, 23, 59, 59, 999)},
        {"2025 jump forward skips midnight", utc(2025, 3, 9, 5), wall(2025, 3, 9, 1)},
        {"2025 first midnight", utc(2025, 11, 2, 4), wall(2025, 11, 2)},
        {"2025 second midnight", utc(2025, 11, 2, 5), wall(2025, 11, 2)},
        {"2026 jump forward", utc(2026, 3, 8, 5), wall(2026, 3, 8, 1)},
    });
    // Readings anywhere in a gap collapse onto one instant: 00:00 and 00:59:59.999 on 9 March 2025
    // both give 05:00 UTC, rather than being shifted by the missing hour. In November,
    // 00:59:59.999 gives 04:59:59.999 UTC but 01:00 gives 06:00 UTC, because the second pass
    // through the hour is never chosen.
    expectInstants({
        {"2025 missing midnight: first instant after the gap", wall(2025, 3, 9), utc(2025, 3, 9, 5)},
        {"2025 end of the missing hour", wall(2025, 3, 9, 0, 59, 59, 999), utc(2025, 3, 9, 5)},
        {"2025 first reading after the gap", wall(2025, 3, 9, 1), utc(2025, 3, 9, 5)},
        {"2025 last reading before the gap", wall(2025, 3, 8, 23, 59, 59, 999),
         utc(2025, 3, 9, 4, 59, 59, 999)},
        {"2025 repeated midnight: the earlier", wall(2025, 11, 2), utc(2025, 11, 2, 4)},
        {"2025 end of the repeated hour: the earlier", wall(2025, 11, 2, 0, 59, 59, 999),
         utc(2025, 11, 2, 4, 59, 59, 999)},
        {"2025 after the repeated hour", wall(2025, 11, 2, 1), utc(2025, 11, 2, 6)},
        {"2026 missing midnight", wall(2026, 3, 8), utc(2026, 3, 8, 5)},
        {"summer", wall(2025, 7, 1), utc(2025, 7, 1, 4)},
        {"winter", wall(2025, 1, 15), utc(2025, 1, 15, 5)},
    });
}

TEST_F(BusinessTime, BusinessDaysAroundClockChangesHaveTheirRealLength) {
    applyBusinessTimeZone(Json::array(), std::nullopt);
    // The day before each 2025 change stays at 24 hours because its end, the next day's midnight,
    // resolves to the change itself in March and to the first of the two midnights in November.
    expectDayLengths({{QDate(2025, 3, 8), 24},
                      {QDate(2025, 3, 9), 23},
                      {QDate(2025, 11, 1), 24},
                      {QDate(2025, 11, 2), 25},
                      {QDate(2026, 3, 8), 23}});
}

TEST_F(BusinessTime, ConversionsAgreeAcrossEveryTransitionWindow) {
    // These two sweeps need the default rule still in force, as they cross its start and its end.
    // Clearing the rules first would test only the database there.
    sweep(utc(2026, 11, 1, 5));
    sweep(utc(2027, 11, 7, 5));
    applyBusinessTimeZone(Json::array(), std::nullopt);
    for (const QDateTime& jump : {utc(2025, 3, 9, 5), utc(2025, 11, 2, 5), utc(2026, 3, 8, 5)})
        sweep(jump);
}

TEST_F(BusinessTime, OtherZonesUseTheirOwnDatabaseEntry) {
    applyBusinessTimeZone(Json::array(), madrid);
    ASSERT_EQ(businessZone(), madrid);
    expectWalls({
        {"winter", utc(2025, 1, 10, 12), wall(2025, 1, 10, 13)},
        {"jump at 02:00", utc(2025, 3, 30, 1), wall(2025, 3, 30, 3)},
    });
    // On 30 March 2025 the clock jumps from 02:00 to 03:00 at 01:00 UTC, so 02:30 gives that
    // instant. On 26 October 02:30 is shown at 00:30 and 01:30 UTC, and the earlier is expected.
    expectInstants({
        {"midnight is ordinary here", wall(2025, 3, 30), utc(2025, 3, 29, 23)},
        {"inside the 02:00 gap", wall(2025, 3, 30, 2, 30), utc(2025, 3, 30, 1)},
        {"repeated 02:30: the earlier", wall(2025, 10, 26, 2, 30), utc(2025, 10, 26, 0, 30)},
    });
}

TEST_F(BusinessTime, InjectedRulesApplyOnlyToTheCurrentZoneAndInListOrder) {
    applyBusinessTimeZone(Json::array({
                              ruleJson(madrid, utc(2025, 1, 1), utc(2026, 1, 1), 600),
                              ruleJson(havana, utc(2025, 6, 1), utc(2025, 6, 2), -180),
                              ruleJson(havana, utc(2025, 6, 1), utc(2025, 7, 1), 60),
                          }),
                          std::nullopt);
    // The Madrid rule covers 15 May but must not touch Havana, which reads 08:00 from the database
    // instead of 22:00. On 1 June both Havana rules match and the earlier in the list gives 12:00
    // - 3 h = 09:00; by 10 June only the second is left, giving 13:00.
    expectWalls({
        {"another zone's rule is ignored", utc(2025, 5, 15, 12), wall(2025, 5, 15, 8)},
        {"first matching rule wins", utc(2025, 6, 1, 12), wall(2025, 6, 1, 9)},
        {"second rule where the first has ended", utc(2025, 6, 10, 12), wall(2025, 6, 10, 13)},
    });
    expectInstants({
        {"another zone's rule is ignored", wall(2025, 5, 15, 8), utc(2025, 5, 15, 12)},
        {"first matching rule wins", wall(2025, 6, 1, 9), utc(2025, 6, 1, 12)},
        {"second rule where the first has ended", wall(2025, 6, 10, 13), utc(2025, 6, 10, 12)},
    });

    // The same rules serve Madrid once it is the current zone.
    applyBusinessTimeZone(Json(), madrid);
    expectWalls({{"Madrid's own rule", utc(2025, 5, 15, 12), wall(2025, 5, 15, 22)}});
    expectInstants({{"Madrid's own rule", wall(2025, 5, 15, 22), utc(2025, 5, 15, 12)}});
}

TEST_F(BusinessTime, RuleBordersFollowTheSameGapAndRepeatPolicy) {
    // UTC-6 hands over to UTC-5 at midnight (midnight skipped), then back to UTC-6 at 01:00 (midnight twice).
    // Listed latest first: the earlier instant wins by time, not by list order.
    applyBusinessTimeZone(Json::array({
                              ruleJson(havana, utc(2030, 1, 20, 6), utc(2030, 2, 1), -360),
                              ruleJson(havana, utc(2030, 1, 10, 6), utc(2030, 1, 20, 6), -300),
                              ruleJson(havana, utc(2030, 1, 1), utc(2030, 1, 10, 6), -360),
                          }),
                          std::nullopt);
    expectWalls({
        {"last instant before the forward jump", utc(2030, 1, 10, 5, 59, 59, 999),
         wall(2030, 1, 9, 23, 59, 59, 999)},
        {"forward jump", utc(2030, 1, 10, 6), wall(2030, 1, 10, 1)},
        {"first midnight", utc(2030, 1, 20, 5), wall(2030, 1, 20)},
        {"second midnight", utc(2030, 1, 20, 6), wall(2030, 1, 20)},
    });
    // Midnight on 20 January fits two rules: 06:00 UTC under the one listed first and 05:00 UTC
    // under the second. The answer is 05:00 UTC, so a search that stops at the first rule that
    // fits would fail here.
    expectInstants({
        {"skipped midnight: first instant after the jump", wall(2030, 1, 10), utc(2030, 1, 10, 6)},
        {"end of the skipped hour", wall(2030, 1, 10, 0, 59), utc(2030, 1, 10, 6)},
        {"before the gap", wall(2030, 1, 9, 23, 59), utc(2030, 1, 10, 5, 59)},
        {"after the gap", wall(2030, 1, 10, 1), utc(2030, 1, 10, 6)},
        {"repeated midnight: the earlier", wall(2030, 1, 20), utc(2030, 1, 20, 5)},
        {"inside the repeated hour: the earlier", wall(2030, 1, 20, 0, 30), utc(2030, 1, 20, 5, 30)},
        {"after the repeated hour", wall(2030, 1, 20, 1), utc(2030, 1, 20, 7)},
    });
    expectDayLengths({{QDate(2030, 1, 10), 23}, {QDate(2030, 1, 20), 25}, {QDate(2030, 1, 15), 24}});
    sweep(utc(2030, 1, 10, 6));
    sweep(utc(2030, 1, 20, 6));

    // Overlapping rules: the first listed governs its whole span, and the inverse agrees with it.
    applyBusinessTimeZone(Json::array({
                              ruleJson(havana, utc(2030, 6, 1), utc(2030, 6, 2), -180),
                              ruleJson(havana, utc(2030, 5, 1), utc(2030, 7, 1), -240),
                          }),
                          std::nullopt);
    expectWalls({{"the first rule inside the second", utc(2030, 6, 1, 0, 30), wall(2030, 5, 31, 21, 30)}});
    // Before 1 June 00:00 UTC the clock shows 20:00 at -240, and from then on 21:00 at -180, so
    // 20:30 is skipped. The second rule alone would place it at 00:30 UTC, but the first rule
    // governs that instant. A day later the clock falls from 21:00 to 20:00, and 20:30 appears at
    // 23:30 and again at 00:30 UTC.
    expectInstants({
        {"skipped as the first rule takes over", wall(2030, 5, 31, 20, 30), utc(2030, 6, 1)},
        {"shown by the first rule", wall(2030, 5, 31, 21, 30), utc(2030, 6, 1, 0, 30)},
        {"shown twice as the first rule ends: the earlier", wall(2030, 6, 1, 20, 30),
         utc(2030, 6, 1, 23, 30)},
    });
    sweep(utc(2030, 6, 1));
    sweep(utc(2030, 6, 2));
}

TEST_F(BusinessTime, RuleListsReplaceAllOrNothing) {
    const QList<TzRule> custom{TzRule{havana, utc(2025, 1, 1), utc(2025, 2, 1), -300}};
    const QList<TzRule> defaults = defaultTzRules();
    const QList<TzRule> none;
    // Largest distance from the epoch, in milliseconds, that a rule instant may have on either
    // side. The rows below accept exactly this value and refuse the list one millisecond beyond
    // it.
    const qint64 limit = 8'640'000'000'000'000;
    // Takes raw Json for each field so that rows can put in a wrong type or an out-of-range
    // number; `rule` builds the parsed form of an accepted one.
    const auto good = [](Json from, Json until, Json offset) {
        return Json::array(
            {Json{{"tz", "America/Havana"}, {"from_ms", from}, {"until_ms", until}, {"offset_min", offset}}});
    };
    const auto rule = [](qint64 from, qint64 until, int offset) {
        return TzRule{QStringLiteral("America/Havana"), QDateTime::fromMSecsSinceEpoch(from, Qt::UTC),
                      QDateTime::fromMSecsSinceEpoch(until, Qt::UTC), offset};
    };
    const struct {
        const char* name;
        Json rules;
        // A refused array leaves the built-in defaults in force, not the list that was active
        // before it.
        QList<TzRule> expected;
    } cases[] = {
        {"empty list removes every rule", Json::array(), none},
        {"list replaces in received order",
         Json::array({ruleJson(madrid, utc(2025, 1, 1), utc(2025, 2, 1), 60),
                      ruleJson(havana, utc(2025, 3, 1), utc(2025, 4, 1), -300)}),
         {TzRule{madrid, utc(2025, 1, 1), utc(2025, 2, 1), 60},
          TzRule{havana, utc(2025, 3, 1), utc(2025, 4, 1), -300}}},
        {"fractions are cut toward zero", good(1000.9, -1000.9, -240.7), {rule(1000, -1000, -240)}},
        {"bounds are inclusive", good(-limit, limit, 0), {rule(-limit, limit, 0)}},
        {"extra keys are ignored",
         Json::array(
             {{{"tz", "America/Havana"}, {"from_ms", 0}, {"until_ms", 1}, {"offset_min", 1}, {"x", 2}}}),
         {rule(0, 1, 1)}},
        {"instant past the bound", good(0, limit + 1, 0), defaults},
        {"instant before the bound", good(-limit - 1, 0, 0), defaults},
        {"huge unsigned", good(0, Json(std::uint64_t(18446744073709551615ULL)), 0), defaults},
        {"huge float", good(1e300, 0, 0), defaults},
        {"offset beyond int", good(0, 1, 3'000'000'000LL), defaults},
        {"number as text", good("1000", 0, 0), defaults},
        {"boolean offset", good(0, 1, true), defaults},
        {"null instant", good(0, nullptr, 0), defaults},
        {"tz not text", Json::array({{{"tz", 5}, {"from_ms", 0}, {"until_ms", 1}, {"offset_min", 0}}}),
         defaults},
        {"missing key", Json::array({{{"tz", "America/Havana"}, {"from_ms", 0}, {"until_ms", 1}}}), defaults},
        {"element not an object", Json::array({1}), defaults},
        {"one bad element spoils the list",
         Json::array({ruleJson(madrid, utc(2025, 1, 1), utc(2025, 2, 1), 60), Json::array()}), defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a known list in force before each row. Starting from the defaults, a refused list
        // that fell back to them would look the same as one that changed nothing.
        applyBusinessTimeZone(Json::array({ruleJson(havana, utc(2025, 1, 1), utc(2025, 2, 1), -300)}),
                              std::nullopt);
        ASSERT_EQ(businessTzRules(), custom);
        applyBusinessTimeZone(c.rules, std::nullopt);
        EXPECT_EQ(businessTzRules(), c.expected);
    }

    // Unlike an array with a bad element, a value that is not an array at all keeps the current
    // rules. Json("[]") is a JSON string holding brackets, not an empty list, so it must not clear
    // them.
    for (const Json& notAList : {Json(), Json::object(), Json("[]"), Json(5)}) {
        SCOPED_TRACE(notAList.dump());
        applyBusinessTimeZone(Json::array({ruleJson(havana, utc(2025, 1, 1), utc(2025, 2, 1), -300)}),
                              std::nullopt);
        applyBusinessTimeZone(notAList, std::nullopt);
        EXPECT_EQ(businessTzRules(), custom);
    }
}

TEST_F(BusinessTime, ZoneChangesOnlyToANameTheDatabaseKnows) {
    // The path rows name a real entry once joined to a zone directory or resolved on disk, so
    // finding a file is not enough: the name itself must be one the database lists, in its exact
    // case.
    const struct {
        const char* name;
        std::optional<QString> zone;
        QString expected;
    } cases[] = {
        {"known name", madrid, madrid},
        {"name with a plus sign", QStringLiteral("Etc/GMT+5"), QStringLiteral("Etc/GMT+5")},
        {"absent", std::nullopt, madrid},
        {"empty", QString(), madrid},
        {"unknown name", QStringLiteral("America/Nowhere"), madrid},
        {"wrong case", QStringLiteral("europe/madrid"), madrid},
        {"offset form is not a database name", QStringLiteral("UTC-04:00"), madrid},
        {"relative path to a real entry", QStringLiteral("../../../usr/share/zoneinfo/America/Havana"),
         madrid},
        {"dotted segment", QStringLiteral("Europe/../America/Havana"), madrid},
        {"absolute path", QStringLiteral("/usr/share/zoneinfo/America/Havana"), madrid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the zone for each row; without it the accepted Etc/GMT+5 would carry over and the
        // rows that expect Madrid to stay would fail.
        applyBusinessTimeZone(Json(), madrid);
        applyBusinessTimeZone(Json(), c.zone);
        EXPECT_EQ(businessZone(), c.expected);
    }

    // Conversions follow the zone that stayed: Madrid, where the default Havana rule does not apply.
    applyBusinessTimeZone(Json(), madrid);
    applyBusinessTimeZone(Json(), QStringLiteral("America/Nowhere"));
    // Madrid is at UTC+1 in winter, so 12:00 UTC reads 13:00; the Havana rule, whose span covers
    // this date, would have given 08:00.
    EXPECT_EQ(toBusinessWall(utc(2026, 12, 15, 12)), wall(2026, 12, 15, 13));
    EXPECT_EQ(businessUtc(wall(2026, 12, 15)), utc(2026, 12, 14, 23));
    // And back: the cached Madrid entry must not linger.
    applyBusinessTimeZone(Json(), havana);
    // This date lies before the default rule begins, so the database entry for Havana must be
    // used: 12:00 UTC - 5 h = 07:00. A leftover Madrid entry would give 13:00.
    EXPECT_EQ(toBusinessWall(utc(2025, 12, 15, 12)), wall(2025, 12, 15, 7));
}

TEST_F(BusinessTime, BusinessNowReadsTheApplicationClock) {
    FakeClock clock(utc(2026, 12, 15, 12));
    // Declared after the clock, so it is destroyed first and never refers to a clock that is
    // already gone.
    ScopedClock scoped(clock);
    EXPECT_EQ(businessNow(), wall(2026, 12, 15, 8));
    // 12:00 UTC plus 16 hours is 04:00 UTC on the 16th, exactly midnight at -240, so the business
    // date changes four hours after the UTC date.
    clock.advance(16h);
    EXPECT_EQ(businessNow(), wall(2026, 12, 16));
    EXPECT_EQ(businessNow().date(), QDate(2026, 12, 16));
}

TEST_F(BusinessTime, WallsAreReadByTheirFieldsAlone) {
    const QDate day(2026, 12, 15);
    const QTime time(10, 20, 30, 456);
    const QDateTime expected = utc(2026, 12, 15, 14, 20, 30, 456);
    // The fields 10:20:30.456 are read as Havana time whatever spec they carry, and adding four
    // hours gives 14:20:30.456 UTC. Honouring the spec would give 05:20:30.456 UTC for the
    // five-hour offset and 01:20:30.456 UTC for Tokyo.
    EXPECT_EQ(businessUtc(businessWall(day, time)), expected);
    EXPECT_EQ(businessUtc(QDateTime(day, time, Qt::OffsetFromUTC, 5 * 3600)), expected);
    EXPECT_EQ(businessUtc(QDateTime(day, time, QTimeZone("Asia/Tokyo"))), expected);
}

TEST_F(BusinessTime, InvalidInputGivesInvalidOutput) {
    EXPECT_FALSE(toBusinessWall(QDateTime()).isValid());
    EXPECT_FALSE(businessUtc(QDateTime()).isValid());
    // 30 February makes an invalid QDate, and that must pass through businessWall and businessUtc
    // without turning into a nearby real day.
    EXPECT_FALSE(businessUtc(businessWall(QDate(2026, 2, 30))).isValid());
}

} // namespace
