#pragma once

#include "core/database/records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

class AppDatabase;

// The cached exchange rates and the manual rate the user queued.
class RateStore {
public:
    explicit RateStore(AppDatabase& db) : m_db(db) {}

    // Inserts the rate, or replaces the one with its id.
    QCoro::Task<> save(const CachedRateChanges& rate);
    // The newest rate by fetch time.
    QCoro::Task<std::optional<CachedRate>> latest();
    // A manual rate of the business still waiting to be sent, if any.
    QCoro::Task<std::optional<OutboxOp>> pendingManualRate(const QString& businessId);

private:
    AppDatabase& m_db;
};

} // namespace verallo
