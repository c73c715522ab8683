#pragma once

#include "core/time/clock.h"

#include <QObject>

namespace verallo {

// A progress from 0 to 1 over a fixed time, read from the application clock, so that elements whose life
// matters (overlays that remove themselves, bars that close) follow a fake clock in tests exactly.
class ClockAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    explicit ClockAnimation(int durationMs, QObject* parent = nullptr);

    // Runs from 0; a duration of 0 or less finishes at once.
    void start();
    void stop();
    // Jumps to `ms` and holds there (no further ticks): for pictures of a given moment.
    void setCurrentTime(int ms);

    int duration() const { return m_duration; }
    qreal progress() const { return m_progress; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }

signals:
    void progressChanged(qreal progress);
    void finished();

private:
    void tick();
    void setProgress(qreal progress);

    int m_duration;
    qint64 m_startMs = 0;
    qreal m_progress = 0;
    bool m_running = false;
    bool m_finished = false;
    CancelHandle m_timer;
    CancelHandle m_end;
};

} // namespace verallo
