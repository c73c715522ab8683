#pragma once

#include <QDateTime>

#include "core/async/cancel_handle.h"

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace verallo {

using Millis = std::chrono::milliseconds;

// The one source of "now" and of timers for application logic. Tests install a FakeClock so that time moves
// only when they say so.
class Clock {
public:
    virtual ~Clock() = default;

    // The current instant, in UTC.
    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Microseconds since the epoch, for ids and times that must tell apart events of one millisecond.
    // Clocks that stop at milliseconds give those.
    virtual qint64 nowMicros() const { return nowMs() * 1000; }

    // Starts a timer. Destroying or cancelling the handle stops it; the handle of a single shot that already
    // fired, or of a cancelled timer, is inert. Callbacks may cancel their own timer.
    virtual CancelHandle singleShot(Millis delay, std::function<void()> callback) = 0;
    virtual CancelHandle periodic(Millis interval, std::function<void()> callback) = 0;

    // Awaitable pause of `delay` on this clock.
    auto sleep(Millis delay) {
        struct Awaiter {
            Clock& clock;
            Millis delay;
            CancelHandle timer;
            bool await_ready() const noexcept { return delay.count() <= 0; }
            void await_suspend(std::coroutine_handle<> waiter) {
                timer = clock.singleShot(delay, [waiter] { waiter.resume(); });
            }
            void await_resume() noexcept {}
        };
        return Awaiter{*this, delay, {}};
    }
};

// Wall clock and QTimer-based timers; the default application clock.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 nowMicros() const override;
    CancelHandle singleShot(Millis delay, std::function<void()> callback) override;
    CancelHandle periodic(Millis interval, std::function<void()> callback) override;
};

// A clock that stands still until advanced. Timers fire inside `advance`, in order of their due time (then of
// creation), with `now` set to each timer's due time while it runs.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override { return m_now; }
    CancelHandle singleShot(Millis delay, std::function<void()> callback) override;
    CancelHandle periodic(Millis interval, std::function<void()> callback) override;

    // Moves time forward by `by`, firing every timer that falls due on the way.
    void advance(Millis by);
    // Jumps to `instant` (backwards too) without firing anything that falls due before it was reached by
    // `advance`; timers due at or before the new time fire.
    void setNow(const QDateTime& instant);
    int pendingTimers() const;
    // Milliseconds until the next timer falls due, or -1 when none is pending.
    qint64 msUntilNextTimer() const;

private:
    struct Entry;
    CancelHandle add(Millis delay, Millis interval, std::function<void()> callback);
    void fireDue(qint64 untilMs);

    QDateTime m_now;
    std::shared_ptr<struct FakeClockTimers> m_timers;
};

// The application clock: SystemClock unless a test installed another.
Clock& appClock();

// Installs `clock` as the application clock for its lifetime (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

} // namespace verallo
