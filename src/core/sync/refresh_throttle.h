#pragma once

#include "core/time/clock.h"

#include <functional>
#include <optional>

namespace verallo {

// Realtime events refresh a local copy at most this often.
inline constexpr Millis kRealtimeRefreshSpacing{20000};

// Turns bursts of realtime events into at most one refresh per `kRealtimeRefreshSpacing`: while a refresh is
// scheduled, events are dropped (it covers them); otherwise the refresh is scheduled for when the spacing
// since the last one has passed (at once when it has).
class RefreshThrottle {
public:
    explicit RefreshThrottle(std::function<void()> refresh) : m_refresh(std::move(refresh)) {}

    void onEvent();
    // Drops a scheduled refresh.
    void cancel() { m_timer.cancel(); }
    bool isPending() const { return m_timer.isSet(); }

private:
    void fire();

    std::function<void()> m_refresh;
    CancelHandle m_timer;
    std::optional<qint64> m_lastRefreshMs;
};

} // namespace verallo
