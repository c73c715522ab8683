#include "core/async/abort_switch.h"

namespace verallo {

void AbortSwitch::trip(std::exception_ptr reason) {
    if (m_state->reason || !reason)
        return;
    m_state->reason = std::move(reason);
    // A hook may drop its own handle (or others) while it runs: run from a copy.
    auto keep = m_state;
    const auto hooks = std::exchange(keep->hooks, {});
    for (const auto& [id, hook] : hooks)
        hook();
}

void AbortSwitch::throwIfTripped() const {
    if (m_state->reason)
        std::rethrow_exception(m_state->reason);
}

CancelHandle AbortSwitch::onTrip(std::function<void()> hook) const {
    if (m_state->reason) {
        hook();
        return {};
    }
    const int id = m_state->next++;
    m_state->hooks.emplace(id, std::move(hook));
    std::weak_ptr<State> weak = m_state;
    return CancelHandle([weak, id] {
        if (auto state = weak.lock())
            state->hooks.erase(id);
    });
}

} // namespace verallo
