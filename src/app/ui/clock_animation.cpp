/*
 * Turns clock time into a progress value: start() notes the time and sets up a repeating frame
 * timer and a one-shot for the end, both of which call tick(). The one that finds the time used up
 * stops the run and reports the finish.
 */
#include "app/ui/clock_animation.h"

#include <algorithm>

namespace verallo {

ClockAnimation::ClockAnimation(int durationMs, QObject* parent) : QObject(parent), m_duration(durationMs) {}

void ClockAnimation::start() {
    stop();
    m_finished = false;
    m_startMs = appClock().nowMs();
    m_running = true;
    setProgress(0);
    if (m_duration <= 0) {
        tick();
        return;
    }
    m_timer = appClock().periodic(Millis(kFrameMs), [this] { tick(); });
    // Frames need not fall on the end: it comes on time of its own.
    m_end = appClock().singleShot(Millis(m_duration), [this] { tick(); });
}

void ClockAnimation::stop() {
    m_timer.cancel();
    m_end.cancel();
    m_running = false;
}

void ClockAnimation::setCurrentTime(int ms) {
    stop();
    setProgress(m_duration <= 0 ? 1.0 : std::clamp(qreal(ms) / m_duration, 0.0, 1.0));
}

void ClockAnimation::tick() {
    const qint64 elapsed = appClock().nowMs() - m_startMs;
    // At 50 ms of 200 this reports 0.25.
    if (m_duration > 0 && elapsed < m_duration) {
        setProgress(qreal(elapsed) / m_duration);
        return;
    }
    // The state is settled before the signals go out, so slots already see the run as finished.
    stop();
    m_finished = true;
    setProgress(1);
    emit finished();
}

void ClockAnimation::setProgress(qreal progress) {
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged(progress);
}

} // namespace verallo
