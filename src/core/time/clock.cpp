/*
 * Runs timers on either of two clocks and holds the process-wide pointer to the one in force. The
 * system clock puts each timer in a heap QTimer that fires from the Qt event loop. The fake clock
 * keeps its timers in two maps that must change together, and runs due callbacks synchronously
 * inside advance and setNow. Both hand back a handle whose cancel action tolerates a timer that is
 * already gone.
 */
#include "core/time/clock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>

namespace verallo {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::nowMicros() const {
    // QDateTime stops at milliseconds.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

CancelHandle startQtTimer(Millis delay, bool repeating, std::function<void()> callback) {
    auto* timer = new QTimer;
    timer->setSingleShot(!repeating);
    timer->setTimerType(Qt::PreciseTimer);
    // Turns null once the timer is deleted, so a handle cancelled after its single shot has fired
    // and been deleted does nothing.
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, callback = std::move(callback)] {
        if (!repeating)
            timer->deleteLater();
        callback();
    });
    timer->start(std::max<qint64>(0, delay.count()));
    // deleteLater: the callback may cancel its own timer while QTimer is still emitting.
    return CancelHandle([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

// Returns a reference to the pointer itself, so ScopedClock can both read and replace it.
Clock*& currentClock() {
    static SystemClock systemClock;
    static Clock* current = &systemClock;
    return current;
}

} // namespace

CancelHandle SystemClock::singleShot(Millis delay, std::function<void()> callback) {
    return startQtTimer(delay, false, std::move(callback));
}

CancelHandle SystemClock::periodic(Millis interval, std::function<void()> callback) {
    return startQtTimer(interval, true, std::move(callback));
}

struct FakeClockTimers {
    struct Timer {
        qint64 dueMs;
        qint64 intervalMs; // 0 for single-shot
        std::shared_ptr<std::function<void()>> callback;
    };
    // Keyed by (due, creation sequence) so that ties fire in creation order.
    std::map<std::pair<qint64, quint64>, quint64> order;
    std::map<quint64, Timer> byId;
    quint64 nextId = 1;

    // Erases from both maps, rebuilding the order key from the stored due time; an unknown id is
    // ignored.
    void remove(quint64 id) {
        auto it = byId.find(id);
        if (it == byId.end())
            return;
        order.erase({it->second.dueMs, id});
        byId.erase(it);
    }
};

FakeClock::FakeClock(QDateTime start) : m_now(start.toUTC()), m_timers(std::make_shared<FakeClockTimers>()) {}

FakeClock::~FakeClock() = default;

CancelHandle FakeClock::add(Millis delay, Millis interval, std::function<void()> callback) {
    const quint64 id = m_timers->nextId++;
    const qint64 due = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, delay.count());
    m_timers->byId[id] = {due, interval.count(),
                          std::make_shared<std::function<void()>>(std::move(callback))};
    m_timers->order[{due, id}] = id;
    // A weak pointer lets a handle outlive the clock: cancelling then finds no maps and does
    // nothing.
    std::weak_ptr<FakeClockTimers> weak = m_timers;
    return CancelHandle([weak, id] {
        if (auto timers = weak.lock())
            timers->remove(id);
    });
}

CancelHandle FakeClock::singleShot(Millis delay, std::function<void()> callback) {
    return add(delay, Millis(0), std::move(callback));
}

CancelHandle FakeClock::periodic(Millis interval, std::function<void()> callback) {
    // An interval of 0 would mark a single shot, so repeats are at least 1 ms apart; this also
    // keeps fireDue moving forward.
    return add(interval, std::max(interval, Millis(1)), std::move(callback));
}

void FakeClock::fireDue(qint64 untilMs) {
    auto timers = m_timers; // callbacks may destroy handles, never the map itself
    while (!timers->order.empty()) {
        auto first = timers->order.begin();
        const qint64 due = first->first.first;
        if (due > untilMs)
            break;
        const quint64 id = first->second;
        auto timer = timers->byId.at(id);
        timers->remove(id);
        if (due > m_now.toMSecsSinceEpoch())
            m_now = QDateTime::fromMSecsSinceEpoch(due, Qt::UTC);
        // Re-queued before the callback runs, so the callback can cancel it by id. With an
        // interval of 10 from time 0, advance(25) fires at 10 and 20 and leaves 30 queued.
        if (timer.intervalMs > 0) {
            timer.dueMs = due + timer.intervalMs;
            timers->byId[id] = timer;
            timers->order[{timer.dueMs, id}] = id;
        }
        auto callback = timer.callback; // keeps the function alive while it runs
        (*callback)();
    }
}

void FakeClock::advance(Millis by) {
    const qint64 target = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, by.count());
    fireDue(target);
    // A callback may have moved the clock past the target; it is not pulled back.
    if (m_now.toMSecsSinceEpoch() < target)
        m_now = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
}

void FakeClock::setNow(const QDateTime& instant) {
    // Time is set before firing, so callbacks see the new instant, not their own due time.
    m_now = instant.toUTC();
    fireDue(m_now.toMSecsSinceEpoch());
}

int FakeClock::pendingTimers() const {
    return static_cast<int>(m_timers->byId.size());
}

qint64 FakeClock::msUntilNextTimer() const {
    if (m_timers->order.empty())
        return -1;
    return std::max<qint64>(0, m_timers->order.begin()->first.first - m_now.toMSecsSinceEpoch());
}

Clock& appClock() {
    return *currentClock();
}

// Nested scopes must end in reverse order, since each restores the pointer it found.
ScopedClock::ScopedClock(Clock& clock) : m_previous(currentClock()) {
    currentClock() = &clock;
}

ScopedClock::~ScopedClock() {
    currentClock() = m_previous;
}

} // namespace verallo
