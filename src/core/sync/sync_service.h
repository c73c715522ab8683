#pragma once

#include "core/async/alive_token.h"
#include "core/async/shared_future.h"
#include "core/database/records.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/sync/outbox_kinds.h"
#include "core/sync/outbox_policy.h"
#include "core/sync/refresh_throttle.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;

// What one pass did.
struct SyncReport {
    int synced = 0;
    int conflicts = 0;
    // The pass stopped because the backend could not be reached (or the refresh after it failed).
    bool offline = false;

    bool operator==(const SyncReport& other) const = default;
};

// An application-wide boolean that can be watched.
class ObservableFlag {
public:
    bool value() const { return m_value; }
    // Listeners hear only real changes.
    void set(bool value);
    [[nodiscard]] CancelHandle listen(std::function<void(bool)> listener);

private:
    bool m_value = false;
    int m_next = 0;
    std::shared_ptr<std::map<int, std::function<void(bool)>>> m_listeners =
        std::make_shared<std::map<int, std::function<void(bool)>>>();
};

// True while the last pass stopped on a transient failure or could not refresh; false after a complete one.
ObservableFlag& syncOffline();

// Sends the local outbox to the backend, one row at a time in creation order, each as the remote procedure
// its registered kind names, with the row's id as idempotency key; then runs the registered refreshes in
// their order. Runs on demand, every 120 s while the application is in the foreground, and on the realtime
// events a refresh listens to (that refresh only). Everything on the UI thread.
class SyncService {
public:
    static constexpr Millis kPeriod{120000};

    // Realtime events of the business; the callback gets each one's type. Returns what cancels the
    // subscription.
    using RealtimeEvents = std::function<CancelHandle(const QString& businessId,
                                                      std::function<void(const QString& type)> onEvent)>;

    // `kinds` must outlive the service.
    SyncService(AppDatabase& db, BackendClient& client,
                std::shared_ptr<LifecycleSource> lifecycle = appLifecycle(),
                const OutboxKindRegistry& kinds = outboxKinds());
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // Where realtime events come from (the client's realtime hub unless replaced).
    void setRealtimeEvents(RealtimeEvents events) { m_realtimeEvents = std::move(events); }

    // Begins syncing `businessId`. Again for the same business it only runs a pass: the timer and the
    // realtime room stay, and rows in flight are not reset. Interrupted rows ("syncing" left by an ended
    // process) return to pending only while no pass runs.
    QCoro::Task<> start(QString businessId);

    // One pass. A caller that arrives while a pass runs joins it; a forced caller then gets one more pass
    // after it (which sees the rows queued meanwhile) and that pass's report.
    SharedFuture<SyncReport> run(QString businessId, bool force = false);
    bool isRunning() const { return m_pass.has_value(); }

    void dispose();

    // The last error of a row the user discarded.
    static inline const QString kDiscardedReason = QStringLiteral("Descartada por el usuario");

    // The sync screen's actions.
    // pending or conflict -> failed kDiscardedReason; the number of rows changed.
    QCoro::Task<int> discard(QString opId);
    // Admins only (StateError "ADMIN_REQUIRED" otherwise; the server checks the right as well).
    QCoro::Task<> forceWithNegativeStock(OutboxOp op, bool isAdmin);
    QCoro::Task<> retryNow(QString opId);

    // Runs the registered refresh `name` for the business; StateError "UNKNOWN_REFRESH" when there is none.
    QCoro::Task<> refresh(QString name, QString businessId);

    // A realtime event of the business being synced.
    void onRealtimeEvent(const QString& type);

private:
    enum class Sent { synced, conflict, retry, failed };

    SharedFuture<SyncReport> startPass(const QString& businessId, bool force);
    QCoro::Task<SyncReport> pass(QString businessId, bool force);
    // How a pass overlaps its disk writes with the network. While a row is on the wire, one transaction
    // stores the answer of the row before and claims the row after; so each row costs one commit, and it
    // runs beside the request instead of after it.
    struct Pipeline {
        // Called when the request is about to go (possibly twice, for a resend).
        std::function<void()> onSending;
        // The write of a success, left to the caller.
        std::optional<OutboxOpChanges> success;
    };
    QCoro::Task<Sent> send(OutboxOp op, bool claimed = false, Pipeline* pipeline = nullptr);
    // Stores `answered` (row id and its success) and claims `next`, in one transaction; whether `next` was
    // claimed.
    QCoro::Task<bool> storeAndClaim(std::optional<std::pair<QString, OutboxOpChanges>> answered,
                                    std::optional<QString> next);
    QCoro::Task<Sent> fail(OutboxOp op, SyncOutcome outcome, QString error);
    void tick();
    SyncContext context() { return SyncContext{m_db, m_client}; }

    AppDatabase& m_db;
    BackendClient& m_client;
    std::shared_ptr<LifecycleSource> m_lifecycle;
    const OutboxKindRegistry& m_kinds;
    RealtimeEvents m_realtimeEvents;
    std::optional<SharedFuture<SyncReport>> m_pass;
    std::optional<Promise<SyncReport>> m_rerun;
    QString m_rerunBusiness;
    QString m_business;
    CancelHandle m_periodic;
    CancelHandle m_realtime;
    // One per refresh that listens to a realtime event, by refresh name.
    std::map<QString, std::unique_ptr<RefreshThrottle>> m_throttles;
    AliveToken m_alive;
};

} // namespace verallo
