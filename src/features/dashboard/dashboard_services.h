#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/reports/data/report_data.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace verallo {

// Today's sales of the business: the completed ones the server has plus this user's unsent ones.
struct TodaySummary {
    int count = 0;
    Decimal total;
    // When the server part was kept in the offline copy; none when it was read just now.
    std::optional<QDateTime> savedAt;

    bool operator==(const TodaySummary& other) const = default;
};

// This week (Monday to Sunday) and this month of the business clock, each with this user's unsent sales of
// the whole period added, and the month's best sellers in the server's order.
struct DashboardReport {
    ReportTotals week{};
    ReportTotals month{};
    QList<TopProduct> topProducts;
    // As in TodaySummary.
    std::optional<QDateTime> savedAt;

    bool operator==(const DashboardReport& other) const = default;
};

// Today's sales are read this many at a time, until a page comes back shorter: the server answers no more
// rows than this to one read, so a busy day read at once would lose its last sales from the count and total.
inline constexpr int kTodayPageRows = 1000;
// The whole read of today's sales, every page, may take this long.
inline constexpr Millis kTodayLimit{15000};
// The two calls of the dashboard report start together; each may take this long, so the pair does too.
inline constexpr Millis kDashboardLimit{20000};
inline constexpr Millis kWeekdayAverageLimit{15000};
// The best sellers the dashboard shows.
inline constexpr int kDashboardTopProducts = 3;

// "today:<business>:<day at 00:00, zone-less>", the offline copy of today's sales totals.
QString todayKey(const QString& businessId, const QDate& day);
// "dash:<business>:<tomorrow at 00:00, zone-less>", the offline copy of the dashboard report's two answers.
QString dashboardKey(const QString& businessId, const QDate& tomorrow);

// Today's summary (none without a membership). "Today" is the business day of the shop's clock: the
// `total_cup` of its completed sales since the day's start, read page by page within kTodayLimit (the
// offline copy of the day when the server cannot be reached), plus the sales this user queued for the day.
// Read again when the membership or the unsent operations change, and when invalidated (the live refresh).
// Raises only when the server refused or there is no copy. It lives as long as the container.
extern const FutureProvider<std::optional<TodaySummary>> todaySummaryProvider;

// The week's and the month's figures and the month's three best sellers (none without a membership): one
// "sales_report" by day from the earlier of the week's and the month's start to tomorrow, beside
// "top_products" of the month, both at once; the offline copy of the pair when the server cannot be reached.
// An answer that does not read fails it and is not kept. Read again as today's summary is; dropped when
// nothing watches it.
extern const FutureProvider<std::optional<DashboardReport>> dashboardReportProvider;

// What an administrator usually sells on today's weekday of the shop's clock, from the last 56 days before
// today (today left out); none for anybody else, before two weeks of figures, and on any failure of the read.
// Never cached. Dropped when nothing watches it.
extern const FutureProvider<std::optional<Decimal>> weekdayAverageProvider;

// The weekday average of the day rows of "sales_report" over [today − 56 days, today): the revenue of the
// rows on today's weekday divided by the whole weeks from the earliest row to today (at most 8), exact or cut
// to cents; none for fewer than 2 weeks or a sum of 0 or less.
std::optional<Decimal> weekdayAverage(const QList<ReportRow>& rows, const QDate& today);

// Today's total as a whole percentage of the weekday average (the quotient cut to 4 decimals, times 100,
// rounded half away from zero); none without an average above 0. It may pass 100.
std::optional<int> dayGoalPercent(const Decimal& total, const std::optional<Decimal>& average);

// The days in a row the shop sold up to `today`: from today (or yesterday when nothing was sold today yet)
// back through at most 90 days, one missing day skipped, two missing in a row ending the walk.
int sellingStreak(const QSet<QDate>& days, const QDate& today);

} // namespace verallo
