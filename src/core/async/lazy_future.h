#pragma once

#include "core/async/shared_future.h"
#include "core/async/timeout.h"

#include <functional>
#include <memory>

namespace verallo {

// A result whose work starts only when somebody first waits for it (co_await, then, whenComplete, timeout or
// future()), and then exactly once: every copy of the LazyFuture and every waiter shares that one run. Nobody
// waiting means nothing is done.
template <typename T> class LazyFuture {
public:
    virtual ~LazyFuture() = default;

    bool isStarted() const { return m_shared->future.has_value(); }

    SharedFuture<T> future() const {
        if (!m_shared->future) {
            m_shared->starter = starter();
            // The starter (often a coroutine lambda whose frame points into it) stays alive until the run
            // ends.
            m_shared->future = SharedFuture<T>::start(m_shared->starter(), m_shared);
        }
        return *m_shared->future;
    }

    auto operator co_await() const { return future().operator co_await(); }

    // Callbacks on the result; errors go to `onError` when given, else they are dropped.
    void then(std::function<void(const detail::Stored<T>&)> onValue,
              std::function<void(std::exception_ptr)> onError = {}) const {
        auto f = future();
        f.onComplete([f, onValue = std::move(onValue), onError = std::move(onError)] {
            if (f.hasError()) {
                if (onError)
                    onError(f.error());
            } else if (onValue) {
                onValue(f.result());
            }
        });
    }

    void whenComplete(std::function<void()> callback) const { future().onComplete(std::move(callback)); }

    // Waits at most `limit`. On expiry the work stops (its request is aborted: past its limit an answer is of
    // use to nobody, and a hung request would keep one of the few connections to the server) and every waiter
    // gets the TimeoutException.
    QCoro::Task<T> timeout(Millis limit, Clock& clock = appClock()) const {
        return verallo::timeout(future(), limit, clock, m_shared->abort);
    }

protected:
    LazyFuture() = default;
    // Makes the function that starts the work. Called once, on the first wait. What the returned function
    // needs must be captured by value: this object may be gone while the work runs.
    virtual std::function<QCoro::Task<T>()> starter() const = 0;
    // What stops the work; the starter hands it to the work.
    AbortSwitch abortSwitch() const { return m_shared->abort; }

private:
    struct Shared {
        std::function<QCoro::Task<T>()> starter;
        std::optional<SharedFuture<T>> future;
        AbortSwitch abort;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// A LazyFuture around a function that starts the work; given the switch, the work can be stopped by its
// time limit.
template <typename T> class FnFuture : public LazyFuture<T> {
public:
    using Start = std::function<QCoro::Task<T>()>;
    using StoppableStart = std::function<QCoro::Task<T>(AbortSwitch)>;

    explicit FnFuture(Start start) : m_start([start = std::move(start)](AbortSwitch) { return start(); }) {}
    explicit FnFuture(StoppableStart start) : m_start(std::move(start)) {}

protected:
    Start starter() const override {
        return [start = m_start, abort = this->abortSwitch()] { return start(abort); };
    }

private:
    StoppableStart m_start;
};

} // namespace verallo
