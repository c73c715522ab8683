#pragma once

#include "core/async/alive_token.h"

#include <functional>
#include <memory>

namespace verallo {

namespace detail {
template <typename N> class NotifierElement;
}

// The base of a notifier: an object that holds a state and tells its provider when the state changes. A
// notifier lives as long as one build of its provider; after a rebuild or disposal it is destroyed, so an
// asynchronous method keeps `liveness()` before awaiting and checks it afterwards.
template <typename S> class Notifier {
public:
    using State = S;

    explicit Notifier(S initial) : m_state(std::move(initial)) {}
    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    const S& state() const { return m_state; }

    // Replaces the state; listeners and dependants hear of it when it differs from the last one.
    void setState(S next) {
        m_state = std::move(next);
        if (m_onChange)
            m_onChange(m_state);
    }

    // Expires when this notifier is destroyed.
    AliveToken::Watch liveness() const { return m_alive.watch(); }

private:
    template <typename> friend class detail::NotifierElement;

    S m_state;
    std::function<void(const S&)> m_onChange;
    AliveToken m_alive;
};

} // namespace verallo
