#pragma once

#include "core/async/alive_token.h"
#include "core/async/shared_future.h"
#include "core/async/single_flight.h"
#include "core/database/records.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/sync/outbox_kinds.h"
#include "core/sync/outbox_policy.h"
#include "core/sync/refresh_throttle.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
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
//
// The queue's order holds wherever a later row may need an earlier one on the server: a transient failure
// stops the pass, and a row waiting out its backoff holds the rows of its business behind it in every pass
// but a forced one (which sends it first). A row that can never succeed fails for good and frees them. A
// refusal that says what the row acts on is not there yet (its kind's `waitsFor`) is not final while an
// earlier row of the business is still unsent: the row goes back to the queue, due, without holding it.
class SyncService {
public:
    static constexpr Millis kPeriod{120000};
    // While the last pass found the backend unreachable, a light pass (what is due, and the refreshes' one
    // read each) looks again after these delays, the last one repeated: the connection's return is noticed
    // within a second rather than at the next periodic pass. Its first success sends the whole queue, also
    // the rows still waiting out their backoff (once per loss).
    static constexpr Millis kProbeDelays[] = {Millis{250}, Millis{500}, Millis{1000}};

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

    // Begins syncing `businessId`. The first start returns the rows an ended process left "syncing" to the
    // queue before anything else is installed (rows a pass of this service is sending are left alone). Again
    // for the same business it only runs a pass: the timer and the realtime room stay.
    QCoro::Task<> start(QString businessId);

    // One pass. A caller that arrives while a pass runs joins it; a forced caller then gets one more pass
    // after it (which sees the rows queued meanwhile) and that pass's report. A pass that ends by an error
    // (a local write failed) puts the rows it claimed back in the queue, or leaves them to the next pass
    // when even that write fails.
    SharedFuture<SyncReport> run(QString businessId, bool force = false);
    bool isRunning() const { return m_passes.inFlight(); }

    void dispose();

    // The last error of a row the user discarded.
    static inline const QString kDiscardedReason = QStringLiteral("Descartada por el usuario");

    // The sync screen's actions.
    // A row that never reached the server (pending and never tried, or in conflict) -> failed
    // kDiscardedReason; the number of rows changed.
    QCoro::Task<int> discard(QString opId);
    // The next two act on the row as the user saw it (`op`): nothing changes once it has left that status.
    // Admins only (StateError "ADMIN_REQUIRED" otherwise; the server checks the right as well).
    QCoro::Task<> forceWithNegativeStock(OutboxOp op, bool isAdmin);
    QCoro::Task<> retryNow(OutboxOp op);

    // Runs the registered refresh `name` for the business; StateError "UNKNOWN_REFRESH" when there is none.
    QCoro::Task<> refresh(QString name, QString businessId);

    // A realtime event of the business being synced.
    void onRealtimeEvent(const QString& type);

    // What the kinds' hooks get: the database, the client and this engine's refreshes (for a hook run from a
    // screen, so that its refresh joins the engine's).
    SyncContext context();

private:
    // `waiting`: refused because an earlier unsent row has not reached the server yet; queued again.
    enum class Sent { synced, conflict, retry, failed, waiting };

    QCoro::Task<SyncReport> pass(QString businessId, bool force);
    // The rows part of a pass, counted into `report`; true when the pass ends there (offline, or the service
    // is gone).
    QCoro::Task<bool> sendRows(QString businessId, bool force, SyncReport& report);
    // Sends one claimed row. A success is not written here: it is left in `success`, to be stored with the
    // claim of the next row (one commit per row).
    QCoro::Task<Sent> send(OutboxOp op, std::optional<OutboxOpChanges>& success);
    // Stores `answered` (a row id and its success) and claims `next`, in one transaction; whether `next` was
    // claimed.
    QCoro::Task<bool> storeAndClaim(std::optional<std::pair<QString, OutboxOpChanges>> answered,
                                    std::optional<QString> next);
    QCoro::Task<Sent> fail(OutboxOp op, SyncOutcome outcome, QString error);
    QCoro::Task<Sent> wait(OutboxOp op, QString error);
    // Rows left "syncing" by an ended process go back to pending, once per service.
    QCoro::Task<> recoverOnce();
    // Rows this service claimed and never settled (a pass ended by an error) go back to pending.
    QCoro::Task<> putBackUnsettled();
    void tick();
    // After a pass of the synced business ended offline: the next probe, unless one is due already.
    void probeLater();
    void probe();
    // The one run of `refresh` at a time: a caller that comes while one is in flight gets the run queued
    // after it (it asks because something changed after the one in flight read), shared with every caller
    // meanwhile.
    SharedFuture<void> runRefresh(const SyncRefresh& refresh, const QString& businessId);

    AppDatabase& m_db;
    BackendClient& m_client;
    std::shared_ptr<LifecycleSource> m_lifecycle;
    const OutboxKindRegistry& m_kinds;
    RealtimeEvents m_realtimeEvents;
    SingleFlight<SyncReport> m_passes;
    std::map<QString, SingleFlight<void>> m_refreshFlights;
    // Rows claimed by this service whose outcome is not written yet.
    QSet<QString> m_claimed;
    bool m_recovered = false;
    QString m_business;
    CancelHandle m_periodic;
    CancelHandle m_probe;
    // Probes run since the backend was last reached; picks the delay.
    int m_probes = 0;
    // A probe's success sent the queue, forced, and that pass has not got through yet.
    bool m_probeForced = false;
    CancelHandle m_realtime;
    // One per refresh that listens to a realtime event, by refresh name.
    std::map<QString, std::unique_ptr<RefreshThrottle>> m_throttles;
    AliveToken m_alive;
};

} // namespace verallo
