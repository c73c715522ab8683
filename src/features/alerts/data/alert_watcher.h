#pragma once

#include "core/async/alive_token.h"
#include "core/async/cancel_handle.h"
#include "core/async/shared_future.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/alerts/data/alert_rules.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace verallo {

class AppDatabase;
class BackendClient;

// Turns what happens in the business into notices of the notice centre, for one user of one business: the
// business's realtime alerts (administrators), changes of the data other features keep (the products and
// the credit sales for everyone; the rate, today's sales, the goal and the unsent operations for
// administrators), and a periodic check 12 s after it starts and then every 1,200 s (a shift left open, a new
// version, the evening summary, new team members). Each raise is swallowed when it fails. Once stopped it
// raises nothing more, also from work that was under way.
class AlertWatcher {
public:
    static constexpr Millis kFirstCheck{12'000};
    static constexpr Millis kCheckEvery{1'200'000};
    static constexpr Millis kMembersLimit{10'000};

    struct Scope {
        QString businessId;
        QString userId;
        bool isAdmin = false;
        BackendClient* backend = nullptr;
        std::shared_ptr<AppDatabase> db;
        ProviderContainer* container = nullptr;
    };

    explicit AlertWatcher(Scope scope);
    ~AlertWatcher();
    AlertWatcher(const AlertWatcher&) = delete;
    AlertWatcher& operator=(const AlertWatcher&) = delete;

    const Scope& scope() const { return m_scope; }

    // Starts the timers (and, for an administrator, the realtime subscription).
    void start();
    // Stops everything; work under way raises nothing.
    void stop();
    bool isAlive() const { return !m_stopped; }

    // The periodic check, one step after the other.
    QCoro::Task<> check();

    // Raises `notice` through the centre; failures are logged and swallowed, nothing happens once stopped.
    QCoro::Task<> raise(AlertNotice notice);
    void raiseLater(AlertNotice notice);

    // What the listeners feed it.
    void onRealtime(const RealtimeEvent& event);
    QCoro::Task<> onRate(std::optional<Decimal> rate);
    void onGoalInputs();

private:
    QCoro::Task<> checkShift(QDateTime now);
    QCoro::Task<> checkUpdate();
    void checkSummary(const QDateTime& now);
    QCoro::Task<> checkMembers();

    Scope m_scope;
    bool m_stopped = false;
    // Completed by stop: releases what waits on other providers.
    Promise<void> m_stopLatch;
    AliveToken m_alive;
    CancelHandle m_firstCheck;
    CancelHandle m_periodic;
    CancelHandle m_realtime;
};

// The watcher of the signed-in user's business, rebuilt when the business, the administrator flag, the user
// or the backend client changes; none without a business or a user. The root keeps it alive for the run.
extern const Provider<std::shared_ptr<AlertWatcher>> alertWatcherProvider;

} // namespace verallo
