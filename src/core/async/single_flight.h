#pragma once

#include "core/async/shared_future.h"
#include "core/errors.h"

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

// At most one run at a time: a caller that arrives while a run is in flight joins it and gets its result. A
// finished run is forgotten, so the next caller starts a new one.
template <typename T> class SingleFlight {
public:
    using Start = std::function<QCoro::Task<T>()>;

    SharedFuture<T> run(const Start& start) {
        if (inFlight())
            return *m_state->current;
        return begin(m_state, start);
    }

    // A run that begins no earlier than now, for a caller that needs what changed before it asked: when one
    // is in flight, the caller gets the one run queued after it (every caller meanwhile shares that run,
    // which starts with the latest of their `start`s).
    SharedFuture<T> runFresh(const Start& start) {
        if (!inFlight())
            return begin(m_state, start);
        m_state->nextStart = start;
        if (!m_state->next) {
            m_state->next.emplace();
            std::weak_ptr<State> weak = m_state;
            m_state->current->onComplete([weak, queued = *m_state->next] {
                if (auto state = weak.lock()) {
                    beginQueued(state);
                    return;
                }
                // The owner is gone and its queued run never starts: its waiters are told so (a waiter left
                // waiting is a frame never freed).
                Promise<T> told = queued;
                told.fail(StateError(QStringLiteral("RUN_DROPPED")));
            });
        }
        return m_state->next->future();
    }

    bool inFlight() const { return m_state->current && !m_state->current->isReady(); }

    // The run in flight, if any.
    std::optional<SharedFuture<T>> current() const {
        if (inFlight())
            return m_state->current;
        return std::nullopt;
    }

    // Lets the run in flight finish on its own: the next caller starts a new one.
    void forget() { m_state->current.reset(); }

private:
    struct State {
        std::optional<SharedFuture<T>> current;
        std::optional<Promise<T>> next;
        Start nextStart;
    };

    static SharedFuture<T> begin(const std::shared_ptr<State>& state, const Start& start) {
        auto keep = std::make_shared<Start>(start);
        state->current = SharedFuture<T>::start((*keep)(), keep);
        if (state->current->isReady()) {
            auto done = *state->current;
            state->current.reset();
            return done;
        }
        return *state->current;
    }

    static void beginQueued(const std::shared_ptr<State>& state) {
        if (!state->next)
            return;
        Promise<T> waiting = std::move(*state->next);
        state->next.reset();
        const Start start = std::exchange(state->nextStart, nullptr);
        waiting.follow(begin(state, start));
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace verallo
