/*
 * Supplies the dashboard's figures as providers, and the day goal's percentage as a plain
 * function. Today's summary joins two sources: completed sales asked of the server, through a
 * cached fetch that can answer with a kept copy, and the sales still waiting in the outbox.
 */
#include "features/dashboard/dashboard_services.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/cache/pending_sales.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "features/products/data/products_providers.h"

namespace verallo {

namespace {

constexpr Millis kTodayLimit{15000};

// The outbox is watched before the first wait, and while it is loading or failed it counts as
// empty, so the server's part can still be shown.
QCoro::Task<std::optional<TodaySummary>> readTodaySummary(Ref& ref) {
    BackendClient* backend = ref.watch(backendProvider);
    const QList<OutboxOp> unsent = ref.watch(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{});
    const std::shared_ptr<AppDatabase> db = ref.read(databaseProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return std::nullopt;
    const QDateTime day = businessWall(businessNow().date());
    const QString business = membership->businessId();
    // Business and day are both in the key, so a copy kept yesterday or for another business
    // cannot pass for today's.
    const QString key = QStringLiteral("today:") + business + QLatin1Char(':') +
                        day.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const std::string from = sstr(utcIsoText(businessUtc(day)));
    const Cached<Json> totals =
        co_await cachedFetch<Json>(*db, key, [backend, business, from]() -> QCoro::Task<Json> {
            ApiQuery query = backend->from(QStringLiteral("sales")).select(QStringLiteral("total_cup"));
            query.eq(QStringLiteral("business_id"), sstr(business))
                .eq(QStringLiteral("status"), "completed")
                .gte(QStringLiteral("sold_at"), from);
            const std::vector<Json> rows = co_await query.timeout(kTodayLimit);
            // Only the amounts are kept, one per sale, so the array gives the count as well as the
            // total.
            Json values = Json::array();
            for (const Json& row : rows)
                values.push_back(row.value("total_cup", Json()));
            co_return values;
        });
    TodaySummary summary;
    if (totals.value.is_array())
        for (const Json& value : totals.value) {
            summary.total += Money::parse(value);
            ++summary.count;
        }
    // The queued sales are taken from the same day's start, over 86,400 seconds.
    const PendingSales queued = pendingSales(unsent, day, day.addSecs(86'400));
    summary.count += queued.count;
    summary.total += queued.total;
    summary.savedAt = totals.savedAt;
    co_return summary;
}

} // namespace

const FutureProvider<Json> dashboardReportProvider{"dashboardReport",
                                                   [](Ref&) { return detail::readyTask(Json::object()); }};

const FutureProvider<std::optional<TodaySummary>> todaySummaryProvider{"dashboard.todaySummary",
                                                                       readTodaySummary};

const FutureProvider<std::optional<Decimal>> weekdayAverageProvider{
    "dashboard.weekdayAverage", [](Ref&) { return detail::readyTask(std::optional<Decimal>()); },
    Lifetime::autoDispose};

// An average of zero or less leaves before the division. For 2,000 against 3,000 the endless
// quotient is cut to 0.6666, which gives 66.66 and rounds to 67; 4,500 against 3,000 is exactly
// 1.5 and gives 150.
std::optional<int> dayGoalPercent(const Decimal& total, const std::optional<Decimal>& average) {
    if (!average || average->sign() <= 0)
        return std::nullopt;
    Decimal ratio = total / *average;
    if (!ratio.hasFiniteExpansion())
        ratio = ratio.truncate(4);
    return static_cast<int>((ratio * Decimal(100)).round(0).toInt64());
}

} // namespace verallo
