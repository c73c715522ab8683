/*
 * Reads the sales of one filter from the server in pages and offers them through the offline
 * cache. A build of the provider goes from the membership to cachedFetch, which calls fetchSales,
 * then trims old copies and turns the raw rows into SaleRow values. The cache holds the raw JSON,
 * so fresh and saved rows pass through the same parsing. Trimming finds a business's copies by the
 * start of their key, so historyPrefix and salesHistoryKey must change together.
 */
#include "features/sales/data/sales_history.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/json/rows_read.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "features/products/data/products_providers.h"

#include <algorithm>

namespace verallo {

namespace {

const QString kNull = QStringLiteral("null");

// Deliberately not comparable: every invalidation counts as a change, so every history watching it reads
// again.
struct SalesHistoryEpoch {};

// One static instance serves both the watching builds and invalidateSalesHistory; with two
// separate ones an invalidation would reach nobody.
const Provider<SalesHistoryEpoch>& salesHistoryEpochProvider() {
    static const Provider<SalesHistoryEpoch> provider{"sales.historyEpoch",
                                                      [](Ref&) { return SalesHistoryEpoch{}; }};
    return provider;
}

QString dayText(const std::optional<QDate>& day) {
    // The date is written as it stands, with no zone conversion: this text only goes into the
    // cache key, while boundary() makes the times that are compared.
    return day ? day->toString(Qt::ISODate) + QStringLiteral("T00:00:00.000") : kNull;
}

// A day's midnight on the business's clock, as the server compares sale times.
Json boundary(const QDate& day) {
    return sstr(utcIsoText(businessUtc(businessWall(day))));
}

// Where the next page starts: after the last row read in the order (sold_at desc, id asc).
QStringList after(const Json& last) {
    const Json soldAt = last.value("sold_at", Json());
    const Json id = last.value("id", Json());
    // Without both values there is no place to continue from, and the next query would give the
    // same page again, so the whole read fails.
    if (!soldAt.is_string() || !id.is_string())
        throw FormatException(QStringLiteral("A sale row lacks the text \"sold_at\" or \"id\" to page on"));
    // The two conditions are alternatives. After a last row sold at 10:00 with id "b", the next
    // page takes sales before 10:00, or sales at exactly 10:00 with an id above "b". The time goes
    // back as the text the server sent, so no precision is lost on the way.
    return {logicCondition(QStringLiteral("sold_at"), QStringLiteral("lt"), soldAt),
            allOf({logicCondition(QStringLiteral("sold_at"), QStringLiteral("eq"), soldAt),
                   logicCondition(QStringLiteral("id"), QStringLiteral("gt"), id)})};
}

// The closing colon keeps business "a1" from also matching the copies of "a10".
QString historyPrefix(const QString& businessId) {
    return kv::cache(QStringLiteral("sales:") + businessId + QLatin1Char(':')).name();
}

// A fresh read's result, or the copy's.
SalesHistory historyOf(const Cached<std::vector<Json>>& cached) {
    SalesHistory history;
    history.savedAt = cached.savedAt;
    RowsRead<SaleRow> read = readRowsOnce<SaleRow>(
        cached.value, [](const Json& row) { return SaleRow::fromJson(row); },
        [](const SaleRow& sale) { return sale.id; });
    history.rows = std::move(read.rows);
    history.unreadable = read.unreadable;
    // Every page full: the read stopped there, not at the range's first sale.
    history.capped = cached.value.size() >= size_t(kSalesHistoryPageSize) * kSalesHistoryPages;
    return history;
}

// The filter is taken by value because the coroutine still needs it after its awaits. The first
// two watches serve only to run the build again on a change; their values are not used.
QCoro::Task<SalesHistory> buildHistory(Ref& ref, HistoryFilter filter) {
    ref.watch(unsyncedOpsProvider);
    ref.watch(salesHistoryEpochProvider());
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return SalesHistory{};
    const QString business = membership->businessId();
    const Cached<std::vector<Json>> cached = co_await cachedFetch<std::vector<Json>>(
        *db, salesHistoryKey(business, filter),
        [client, business, filter] { return fetchSales(*client, business, filter); });
    // Only a fresh read adds a copy that could exceed the limit. When the server did not answer,
    // the saved copies are left alone.
    if (!cached.isStale())
        co_await keepRecentSalesCopies(db, business);
    co_return historyOf(cached);
}

} // namespace

const QString kSalesHistorySelect = QStringLiteral(
    "id, sale_number, sold_at, sold_by, total_cup, discount_cup, delivery_fee_cup, total_usd, "
    "exchange_rate_value, exchange_rate_source, status, payment_method, payment_status, origin, notes, "
    "sale_items(id, product_name_snapshot, quantity, returned_quantity, unit_price_cup_snapshot, "
    "line_total_cup)");

// The id and the filter are copied into the coroutine, which suspends at every page; the client is
// only referenced and must outlive the read.
QCoro::Task<std::vector<Json>> fetchSales(BackendClient& client, QString businessId, HistoryFilter filter,
                                          int pageLimit) {
    BackendClient* backend = &client;
    std::vector<Json> rows;
    std::optional<QStringList> next;
    for (int page = 0; page < pageLimit; ++page) {
        ApiQuery query = backend->from(QStringLiteral("sales")).select(kSalesHistorySelect);
        query.eq(QStringLiteral("business_id"), sstr(businessId));
        if (filter.from)
            query.gte(QStringLiteral("sold_at"), boundary(*filter.from));
        if (filter.to)
            query.lt(QStringLiteral("sold_at"), boundary(*filter.to));
        if (filter.seller)
            query.eq(QStringLiteral("sold_by"), sstr(*filter.seller));
        if (next)
            query.anyOf(*next);
        // This order and the conditions of after() belong together: changing one alone would make
        // pages skip or repeat sales.
        query.order(QStringLiteral("sold_at"), false)
            .order(QStringLiteral("id"))
            .limit(kSalesHistoryPageSize);
        std::vector<Json> read = co_await query.timeout(kSalesHistoryPageLimit);
        // A page that is not full is the last: 2,500 sales come as 1000, 1000 and 500. With
        // exactly 2,000 a third, empty page is needed to see the end.
        const bool last = int(read.size()) < kSalesHistoryPageSize;
        if (!last)
            next = after(read.back());
        rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        if (last)
            break;
    }
    co_return rows;
}

QString salesHistoryKey(const QString& businessId, const HistoryFilter& filter) {
    return QStringLiteral("sales:") + businessId + QLatin1Char(':') + dayText(filter.from) +
           QLatin1Char(':') + dayText(filter.to) + QLatin1Char(':') + filter.seller.value_or(kNull);
}

QCoro::Task<> keepRecentSalesCopies(std::shared_ptr<AppDatabase> db, QString businessId, int keep) {
    const QString prefix = historyPrefix(businessId);
    try {
        co_await db->run<int>([prefix, keep](Executor& ex) {
            // SQLite picks out the saved time alone, so the sales inside the copies are not loaded
            // just to sort them. The prefix is compared with substr and not LIKE, where "%" or "_"
            // in an id would act as wildcards.
            const QList<SqlRow> copies = ex.customSelect(
                QStringLiteral("SELECT key, json_extract(value, '$.at') AS at FROM key_values "
                               "WHERE substr(key, 1, ?) = ?"),
                {qint64(prefix.size()), prefix});
            if (copies.size() <= keep)
                return 0;
            std::vector<std::pair<QDateTime, QString>> byAge;
            for (const SqlRow& copy : copies) {
                const QDateTime at =
                    QDateTime::fromString(sqlValueText(copy.value(QStringLiteral("at"))), Qt::ISODateWithMs);
                byAge.emplace_back(at.isValid() ? at.toUTC() : QDateTime(),
                                   sqlValueText(copy.value(QStringLiteral("key"))));
            }
            // Newest first; a copy without a readable time goes first of all to go.
            std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) {
                // Validity is compared first so that the order stays consistent; two copies
                // without a time count as equal.
                if (a.first.isValid() != b.first.isValid())
                    return a.first.isValid();
                return a.first > b.first;
            });
            QList<SqlValue> stale;
            // With 8 copies and a keep of 6, the entries at 6 and 7, the oldest, are removed.
            for (size_t i = size_t(keep); i < byAge.size(); ++i)
                stale.append(byAge[i].second);
            return ex.remove(KeyValues(), Col(QStringLiteral("key")).isIn(stale));
        });
    } catch (const std::exception& error) {
        // The fresh copy is kept; the old ones wait for the next read to go.
        qCWarning(lcDatabase) << "Old sales history copies stay:" << errorLogText(std::current_exception());
    }
}

const Family<FutureProvider<SalesHistory>, HistoryFilter> salesHistoryProvider{
    "sales.history", [](Ref& ref, const HistoryFilter& filter) { return buildHistory(ref, filter); },
    Lifetime::autoDispose};

void invalidateSalesHistory(ProviderContainer& container) {
    // Each build watches the epoch, so this single call reaches every live filter without knowing
    // which ones exist.
    container.invalidate(salesHistoryEpochProvider());
}

} // namespace verallo
