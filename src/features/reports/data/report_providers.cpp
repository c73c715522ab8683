/*
 * Asks the server for a period's figures in four simultaneous calls and turns the answers into one
 * report. fetchReportRows starts the calls and gathers their answers into one array, whose order
 * reportFromRows relies on when it reads them by index. fetchPeriodReport parses that array
 * directly, while buildReport passes the same fetch and parse to cachedFetchParsed under reportKey
 * and then adds the outbox's pending sales to the current totals.
 */
#include "features/reports/data/report_providers.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/cache/pending_sales.h"
#include "core/errors.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "features/products/data/products_providers.h"

namespace verallo {

namespace {

// The limit applies to each call separately; as the four run together, the waits overlap instead
// of adding up.
SharedFuture<Json> call(BackendClient& client, const char* procedure, Json params) {
    return SharedFuture<Json>::start(
        client.rpc(QString::fromLatin1(procedure), std::move(params)).timeout(kReportCallLimit));
}

QCoro::Task<PeriodReport> buildReport(Ref& ref, Period period) {
    const AsyncValue<QList<OutboxOp>> unsynced = ref.watch(unsyncedOpsProvider);
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    const QString business = membership->businessId();
    // The callbacks capture by value, and fetchReportRows takes its business and period by value
    // too, so its suspended frame holds no reference into a finished lambda. The client is held by
    // pointer and must outlive the fetch.
    Cached<PeriodReport> read = co_await cachedFetchParsed<PeriodReport>(
        *db, reportKey(business, period),
        [client, business, period] { return fetchReportRows(*client, business, period); },
        [period](const Json& answers) { return reportFromRows(answers, period); });
    PeriodReport report = std::move(read.value);
    // reportFromRows was called without a time and leaves savedAt empty, so it has to be carried
    // over from the cache's result.
    report.savedAt = read.savedAt;
    const QList<OutboxOp> ops = unsynced.valueOrNull().value_or(QList<OutboxOp>());
    report.current = report.current.withPending(pendingSales(ops, period.startWall(), period.endWall()));
    co_return report;
}

} // namespace

Json periodParams(const QString& businessId, const Period& period) {
    return Json{{"p_business", sstr(businessId)},
                {"p_from", sstr(period.utcStart())},
                {"p_to", sstr(period.utcEnd())}};
}

QString reportKey(const QString& businessId, const Period& period) {
    return QStringLiteral("report:") + businessId + QLatin1Char(':') + periodKindName(period.kind()) +
           QLatin1Char(':') + period.boundsKey();
}

QCoro::Task<Json> fetchReportRows(BackendClient& client, QString businessId, Period period) {
    const Period previous = period.previous();
    Json current = periodParams(businessId, period);
    current["p_granularity"] = sstr(period.granularity());
    Json before = periodParams(businessId, previous);
    before["p_granularity"] = sstr(previous.granularity());
    Json top = periodParams(businessId, period);
    top["p_limit"] = kTopProductsLimit;
    // All four are under way before the first is awaited.
    const SharedFuture<Json> answers[] = {
        call(client, "sales_report", std::move(current)), call(client, "sales_report", std::move(before)),
        call(client, "top_products", std::move(top)),
        call(client, "sales_by_category", periodParams(businessId, period))};
    Json all = Json::array();
    // Awaited in the order they were started, not the order they finish, so index 1 stays the
    // previous period however late it arrives.
    for (const SharedFuture<Json>& answer : answers)
        all.push_back(co_await answer);
    co_return all;
}

QCoro::Task<PeriodReport> fetchPeriodReport(BackendClient& client, QString businessId, Period period) {
    const Json answers = co_await fetchReportRows(client, std::move(businessId), period);
    co_return reportFromRows(answers, period);
}

const Family<FutureProvider<PeriodReport>, Period> reportProvider{
    "reports.report", [](Ref& ref, const Period& period) { return buildReport(ref, period); },
    Lifetime::autoDispose};

} // namespace verallo
