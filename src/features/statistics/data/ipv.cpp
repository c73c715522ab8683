/*
 * Fetches one day's report rows, sums them into the totals and supplies the day arithmetic and
 * Spanish texts around them. The day helpers keep navigation between kIpvFirstDay and today, and
 * they take today as an argument instead of reading the clock.
 */
#include "features/statistics/data/ipv.h"

#include "core/backend/backend_client.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"
#include "features/exports/data/export_data.h"
#include "features/reports/data/waiting_ops.h"

#include <algorithm>

namespace verallo {

namespace {

QCoro::Task<std::vector<Json>> readIpv(Ref& ref, QDate day) {
    // The value is ignored: watching it is what makes the provider run again when the count
    // changes.
    ref.watch(waitingOpsCountProvider);
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return std::vector<Json>{};
    co_return co_await fetchIpv(*client, membership->businessId(), day, day.addDays(1));
}

} // namespace

const Family<FutureProvider<std::vector<Json>>, QDate> ipvProvider{
    "statistics.ipv", [](Ref& ref, const QDate& day) { return readIpv(ref, day); }, Lifetime::autoDispose};

IpvTotals ipvTotals(const std::vector<Json>& rows) {
    IpvTotals totals;
    for (const Json& row : rows) {
        totals.sold += Money::parse(fieldOrNull(row, "revenue_cup"));
        totals.salesCost += Money::parse(fieldOrNull(row, "sales_cost_cup"));
        totals.waste += Money::parse(fieldOrNull(row, "waste_cost_cup"));
    }
    // Waste is kept out of the profit: sold 1000, cost 600 and waste 50 give 400.
    totals.grossProfit = totals.sold - totals.salesCost;
    return totals;
}

QDate ipvPreviousDay(const QDate& day) {
    return std::max(day.addDays(-1), kIpvFirstDay);
}

QDate ipvNextDay(const QDate& day, const QDate& today) {
    // On today's date this returns the same day, so the arrow stops there.
    return std::min(day.addDays(1), std::max(today, kIpvFirstDay));
}

QDate ipvPickerStart(const QDate& day, const QDate& today) {
    // std::clamp needs its lower bound not above the upper one; the inner max ensures that even
    // when the clock stands before kIpvFirstDay.
    return std::clamp(day, kIpvFirstDay, std::max(today, kIpvFirstDay));
}

QString ipvDayTitle(const QDate& day) {
    QString text = spanishWeekdayName(day.dayOfWeek()) + QLatin1Char(' ') + ipvSubtitle(day);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString ipvSubtitle(const QDate& day) {
    return dayOfMonthText(day) + QLatin1Char(' ') + QString::number(day.year());
}

QString ipvFileBase(const QDate& day) {
    return QStringLiteral("IPV ") + day.toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace verallo
