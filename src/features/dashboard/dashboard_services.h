#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDateTime>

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

// The figures of the dashboard; read again whenever invalidated.
extern const FutureProvider<Json> dashboardReportProvider;

// Today's summary (none without a membership): the totals of the business day's completed sales read within
// 15 s (the offline copy "today:<business>:<day>" when the server cannot be reached), plus the sales this
// user queued for today. Read again when the membership or the unsent operations change, and when
// invalidated (the live refresh). Raises only when the server refused or there is no copy.
extern const FutureProvider<std::optional<TodaySummary>> todaySummaryProvider;

// What an administrator usually sells on today's weekday; none for anyone else. The dashboard's report
// figures are not read on this device yet, so it is none for now and the day goal stays unknown.
extern const FutureProvider<std::optional<Decimal>> weekdayAverageProvider;

// Today's total as a whole percentage of the weekday average (the quotient cut to 4 decimals, times 100,
// rounded half away from zero); none without an average above 0. It may pass 100.
std::optional<int> dayGoalPercent(const Decimal& total, const std::optional<Decimal>& average);

} // namespace verallo
