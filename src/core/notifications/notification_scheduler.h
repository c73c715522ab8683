#pragma once

#include "core/time/clock.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <map>

namespace verallo {

// Runs a callback per id at an instant, on appClock(). Timers are monotonic while the instant is on the wall
// clock: a long wait is split into steps of at most kRecheck, each of which reads the clock again, so a
// device clock that is set forward or back still fires close to the instant (and no wait overflows a timer).
class NotificationScheduler {
public:
    static constexpr Millis kRecheck{60'000};

    NotificationScheduler() = default;
    NotificationScheduler(const NotificationScheduler&) = delete;
    NotificationScheduler& operator=(const NotificationScheduler&) = delete;

    // Replaces any pending entry with the same id. `fire` runs once, at or just after `at`, unless cancelled.
    void schedule(int id, const QDateTime& at, std::function<void()> fire);
    void cancel(int id);
    // In ascending order.
    QList<int> pendingIds() const;

private:
    struct Entry {
        QDateTime at;
        std::function<void()> fire;
        CancelHandle timer;
    };

    void arm(int id);
    void check(int id);

    std::map<int, Entry> m_entries;
};

} // namespace verallo
