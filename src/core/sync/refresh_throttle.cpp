#include "core/sync/refresh_throttle.h"

namespace verallo {

void RefreshThrottle::onEvent() {
    if (m_timer.isSet())
        return;
    const qint64 now = appClock().nowMs();
    const qint64 wait = m_lastRefreshMs ? kRealtimeRefreshSpacing.count() - (now - *m_lastRefreshMs) : 0;
    if (wait <= 0) {
        fire();
        return;
    }
    m_timer = appClock().singleShot(Millis(wait), [this] {
        // The handle of a timer that fired is cleared before the refresh starts.
        CancelHandle fired = std::move(m_timer);
        fire();
    });
}

void RefreshThrottle::fire() {
    m_lastRefreshMs = appClock().nowMs();
    if (m_refresh)
        m_refresh();
}

} // namespace verallo
