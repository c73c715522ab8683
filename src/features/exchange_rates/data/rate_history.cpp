/*
 * Reads the current business's latest dollar rates through the offline cache and turns them into
 * rows for display. The provider waits for the membership, uses its business id for both the query
 * and the cache key, and then parses whichever answer came back, fresh or kept. One unreadable row
 * fails the whole read.
 */
#include "features/exchange_rates/data/rate_history.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/server_time.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"

namespace verallo {

namespace {

constexpr Millis kHistoryLimit{15000};
// Works together with the descending order by "fetched_at": in ascending order the same limit
// would keep the 15 oldest rates.
constexpr int kHistoryRows = 15;

QCoro::Task<Json> fetchHistory(BackendClient* backend, QString businessId) {
    // Only this business's rates: other shops' manual rates are theirs alone.
    ApiQuery query = ApiTable(*backend, QStringLiteral("exchange_rates"))
                         .select(QStringLiteral("cup_per_unit,source,fetched_at"))
                         .eq(QStringLiteral("business_id"), sstr(businessId))
                         .eq(QStringLiteral("currency_code"), "USD")
                         .order(QStringLiteral("fetched_at"), false)
                         .limit(kHistoryRows);
    const std::vector<Json> rows = co_await query.timeout(kHistoryLimit);
    // The cache handles one JSON value, so the rows are wrapped in an array; a business without
    // rates gives [], which still counts as a list.
    co_return Json(rows);
}

QCoro::Task<QList<RateHistoryRow>> readHistory(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                               SharedFuture<std::optional<Membership>> membership) {
    const std::optional<Membership> current = co_await membership;
    if (!current)
        co_return QList<RateHistoryRow>{};
    const QString business = current->businessId();
    const Cached<Json> answer = co_await cachedFetch<Json>(
        *db, rateHistoryKey(business), [backend, business] { return fetchHistory(backend, business); });
    // The value may be a kept copy rather than a new download, so its shape is checked here, after
    // the cache, and not in the fetch.
    if (!answer.value.is_array())
        throw FormatException(QStringLiteral("The rate history is not a list"));
    QList<RateHistoryRow> rows;
    for (const Json& row : answer.value)
        rows.append(RateHistoryRow::fromJson(row));
    co_return rows;
}

} // namespace

RateHistoryRow RateHistoryRow::fromJson(const Json& row) {
    if (!row.is_object())
        throw FormatException(QStringLiteral("A rate of the history is not an object"));
    RateHistoryRow result;
    // A missing key reads as null, the same as an explicit null, and so gives 0.
    result.cupPerUnit = Money::parse(row.value("cup_per_unit", Json()));
    const Json source = row.value("source", Json());
    result.manual = source.is_string() && source.get<std::string>() == "manual";
    // A missing or unreadable time leaves `fetchedAt` empty and keeps the row, unlike a bad
    // amount, which raises.
    if (const Json at = row.value("fetched_at", Json()); at.is_string())
        if (const std::optional<QDateTime> parsed = parseServerTime(qstr(at.get<std::string>())))
            result.fetchedAt = parsed->toLocalTime();
    return result;
}

QString rateHistoryKey(const QString& businessId) {
    return QStringLiteral("rates:") + businessId;
}

const FutureProvider<QList<RateHistoryRow>> rateHistoryProvider{
    "rateHistory",
    [](Ref& ref) {
        // The value is not used: watching it is what makes the history reload when the current
        // rate does.
        ref.watch(currentRateProvider);
        return readHistory(ref.watch(backendProvider), ref.watch(databaseProvider),
                           ref.watchFuture(membershipProvider));
    },
    Lifetime::autoDispose};

} // namespace verallo
