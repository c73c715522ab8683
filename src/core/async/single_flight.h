#pragma once

#include "core/async/shared_future.h"

#include <functional>
#include <optional>

namespace verallo {

// At most one run at a time: a caller that arrives while a run is in flight joins it and gets its result. A
// finished run is forgotten, so the next caller starts a new one.
template <typename T> class SingleFlight {
public:
    SharedFuture<T> run(const std::function<QCoro::Task<T>()>& start) {
        if (m_current && !m_current->isReady())
            return *m_current;
        auto keep = std::make_shared<std::function<QCoro::Task<T>()>>(start);
        m_current = SharedFuture<T>::start((*keep)(), keep);
        if (m_current->isReady()) {
            auto done = *m_current;
            m_current.reset();
            return done;
        }
        return *m_current;
    }

    bool inFlight() const { return m_current && !m_current->isReady(); }

    // Lets the run in flight finish on its own: the next caller starts a new one.
    void forget() { m_current.reset(); }

    // The run in flight, if any.
    std::optional<SharedFuture<T>> current() const {
        if (inFlight())
            return m_current;
        return std::nullopt;
    }

private:
    std::optional<SharedFuture<T>> m_current;
};

} // namespace verallo
