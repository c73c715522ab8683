/*
 * Feeds hand-written JSON to AdminStats::fromJson and checks the figures that come out, with no
 * backend and no event loop. Values of the wrong type go in first; then the parsed result is asked
 * for a row of daily counts, for its plain counters and for its app versions. The Spanish names of
 * counter keys are checked on their own at the end.
 */
#include "features/platform_admin/data/admin_stats.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(AdminStats, SoftensWhatIsMalformed) {
    const AdminStats stats = AdminStats::fromJson(
        Json{{"days", 7.9},
             {"from", "2026-12-13"},
             {"series", Json::array({Json{{"key", "app:open"}, {"day", "2026-12-13"}, {"n", 4.7}},
                                     Json{{"key", "app:open"}, {"day", "2026-12-14"}, {"n", "tres"}},
                                     Json{{"key", 5}, {"day", "2026-12-14"}, {"n", 1}}})},
             {"totals", Json{{"app:open", 4}, {"web:home", nullptr}}},
             {"users", "muchos"},
             {"businesses", 310},
             {"businesses_selling_today", 12},
             {"sales_today", 480}});
    EXPECT_EQ(stats.days, 7);
    EXPECT_EQ(stats.series.at(u("app:open")).at(u("2026-12-13")), 4);
    // A count that is text still makes an entry for its day, with 0, whereas a point whose key is
    // not text makes none.
    EXPECT_EQ(stats.series.at(u("app:open")).at(u("2026-12-14")), 0);
    EXPECT_EQ(stats.series.size(), 1u) << "a point without a text key is left out";
    EXPECT_EQ(stats.totals.at(u("web:home")), 0);
    EXPECT_EQ(stats.users, 0);
    EXPECT_EQ(stats.salesToday, 480);
    EXPECT_TRUE(AdminStats::fromJson(Json::object()).totals.empty());
}

TEST(AdminStats, DailyCountsEveryDayAcrossTheMonthEnd) {
    const AdminStats stats = AdminStats::fromJson(
        Json{{"days", 7},
             {"from", "2026-11-28"},
             {"series", Json::array({Json{{"key", "app:sale"}, {"day", "2026-11-30"}, {"n", 9}},
                                     Json{{"key", "app:sale"}, {"day", "2026-12-04"}, {"n", 2}}})}});
    const QList<QPair<QDate, double>> daily = stats.daily(u("app:sale"));
    ASSERT_EQ(daily.size(), 7);
    EXPECT_EQ(daily.first().first, QDate(2026, 11, 28));
    EXPECT_EQ(daily.last().first, QDate(2026, 12, 4));
    QList<double> counts;
    for (const auto& [day, n] : daily)
        counts << n;
    // November has 30 days, so from the 28th the 30th is the third entry and 4 December the
    // seventh; the days without a point are filled with 0.
    EXPECT_EQ(counts, (QList<double>{0, 0, 9, 0, 0, 0, 2}));
    // A counter without points is a row of zeros; a first day that is no date, no series at all.
    EXPECT_EQ(stats.daily(u("web:home")).size(), 7);
    AdminStats broken = stats;
    broken.from = u("pronto");
    EXPECT_TRUE(broken.daily(u("app:sale")).isEmpty());
}

TEST(AdminStats, ListsTheCountersApartFromTheEightVersionsOpenedMost) {
    Json totals{{"web:home", 5}, {"app:open", 100}};
    // The ten versions v0.20.0 to v0.29.0 get 1, 11, 21 and so on up to 91. Keeping eight drops
    // the 1 and the 11, which leaves v0.22.0 with 21 as the last.
    for (int v = 0; v < 10; ++v)
        totals["app:open:v0.2" + std::to_string(v) + ".0"] = 10 * v + 1;
    const AdminStats stats = AdminStats::fromJson(Json{{"totals", totals}});
    EXPECT_EQ(stats.counterKeys(), (QStringList{u("app:open"), u("web:home")}));
    const QList<QPair<QString, qint64>> versions = stats.topVersions();
    ASSERT_EQ(versions.size(), 8);
    EXPECT_EQ(versions.first(), (QPair<QString, qint64>{u("v0.29.0"), 91}));
    EXPECT_EQ(versions.last(), (QPair<QString, qint64>{u("v0.22.0"), 21}));
}

TEST(StatsKeyName, NamesTheKnownCountersAndShowsOthersAsTheyAre) {
    EXPECT_EQ(statsKeyName(u("app:open")), u("Aperturas de la app"));
    EXPECT_EQ(statsKeyName(u("dl:antiguos")), u("Descargas (teléfonos antiguos)"));
    EXPECT_EQ(statsKeyName(u("web:catalogo")), u("Visitas a catálogos"));
    EXPECT_EQ(statsKeyName(u("app:crash")), u("app:crash"));
}

} // namespace
