/*
 * Queries the cached rates and the outbox for the rate features; each call goes straight to the
 * database and keeps nothing in memory.
 */
#include "features/exchange_rates/data/rate_store.h"

#include "core/database/app_database.h"

namespace verallo {

QCoro::Task<> RateStore::save(const CachedRateChanges& rate) {
    co_await m_db.insertOnConflictUpdate(m_db.cachedRates, rate);
}

QCoro::Task<std::optional<CachedRate>> RateStore::latest() {
    Query query;
    // `true` sorts in descending order, so the single row allowed by the limit is the newest.
    query.orderBy = {{QStringLiteral("fetched_at"), true}};
    query.limit = 1;
    const QList<CachedRate> rows = co_await m_db.select(m_db.cachedRates, query);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.front();
}

QCoro::Task<std::optional<OutboxOp>> RateStore::pendingManualRate(const QString& businessId) {
    Query query;
    query.where = Col(QStringLiteral("kind")).eq(sqlText(QStringLiteral("set_manual_rate"))) &&
                  Col(QStringLiteral("business_id")).eq(sqlText(businessId)) &&
                  Col(QStringLiteral("status")).eq(sqlText(outboxStatusName(OutboxStatus::Pending)));
    // One row is enough to show that a manual rate is waiting; with no order given, which of
    // several comes back is not defined.
    query.limit = 1;
    const QList<OutboxOp> rows = co_await m_db.select(m_db.outboxOps, query);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.front();
}

} // namespace verallo
