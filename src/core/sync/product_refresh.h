#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;

// Rows per page of the product download; a full page asks for the next one.
inline constexpr int kProductPageSize = 1000;
// Limit of every server call made while syncing.
inline constexpr Millis kSyncCallLimit{20000};
// Realtime product events refresh the mirror at most this often.
inline constexpr Millis kProductEventSpacing{20000};

// The product columns the mirror and the tiers need.
extern const QString kProductColumns;

// Downloads the business's products into the local mirror and their price tiers into "tiers:v1": in full once
// a day (and when the keys are missing or the clock went back), else only the rows changed since the last
// one. Pages go by id (keyset), so rows that change while paging are neither skipped nor read twice. Every
// page is read before anything is written; a failed page or a bad row writes nothing. A full refresh also
// removes the business's local products the server no longer has, except those an unsent "create_product"
// still names.
QCoro::Task<> refreshProducts(AppDatabase& db, BackendClient& client, QString businessId);

// Downloads the business's US-dollar rate and replaces the cached rates with it, in one transaction, with
// "rate_stale" beside it.
QCoro::Task<> refreshRate(AppDatabase& db, BackendClient& client, QString businessId);

// Turns bursts of realtime "products" events into at most one refresh per `kProductEventSpacing`: while a
// refresh is scheduled, events are dropped (it covers them); otherwise the refresh is scheduled for when the
// spacing since the last one has passed (at once when it has).
class ProductEventThrottle {
public:
    explicit ProductEventThrottle(std::function<void()> refresh) : m_refresh(std::move(refresh)) {}

    void onEvent();
    // Drops a scheduled refresh.
    void cancel() { m_timer.cancel(); }
    bool isPending() const { return m_timer.isSet(); }

private:
    void fire();

    std::function<void()> m_refresh;
    TimerHandle m_timer;
    std::optional<qint64> m_lastRefreshMs;
};

} // namespace verallo
