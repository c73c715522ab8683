#pragma once

#include "core/async/cancel_handle.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace verallo {

// Lets whoever limits a piece of work stop it. The work says how it stops (`onTrip`: abort its reply) and
// ends with the reason; the limit trips the switch with the error the work must end with. Copies are the same
// switch. UI thread only.
class AbortSwitch {
public:
    AbortSwitch() = default;

    // Stops the work: every hook runs once. The first reason stands; later trips do nothing.
    void trip(std::exception_ptr reason);
    bool isTripped() const { return m_state->reason != nullptr; }
    std::exception_ptr reason() const { return m_state->reason; }
    // Raises the reason when tripped.
    void throwIfTripped() const;
    // `hook` runs when the switch trips (at once when it already has). Destroying the handle forgets it.
    [[nodiscard]] CancelHandle onTrip(std::function<void()> hook) const;

private:
    struct State {
        std::exception_ptr reason;
        int next = 0;
        std::map<int, std::function<void()>> hooks;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace verallo
