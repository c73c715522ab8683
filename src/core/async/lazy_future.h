#pragma once

#include "core/async/shared_future.h"
#include "core/async/timeout.h"

#include <functional>
#include <memory>

namespace verallo {

// A result whose work starts only when somebody first waits for it (co_await, then, whenComplete, timeout or
// future()), and then exactly once: every copy of the LazyFuture and every waiter shares that one run. Nobody
// waiting means nothing is done.
template <typename T>
class LazyFuture {
public:
    virtual ~LazyFuture() = default;

    bool isStarted() const { return m_shared->future.has_value(); }

    SharedFuture<T> future() const {
        if (!m_shared->future) {
            m_shared->starter = starter();
            // The starter (often a coroutine lambda whose frame points into it) stays alive until the run ends.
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

    // Waits at most `limit`; on expiry raises TimeoutException and lets the work go on.
    QCoro::Task<T> timeout(Millis limit, Clock& clock = appClock()) const {
        return verallo::timeout(future(), limit, clock);
    }

protected:
    LazyFuture() = default;
    // Makes the function that starts the work. Called once, on the first wait. What the returned function
    // needs must be captured by value: this object may be gone while the work runs.
    virtual std::function<QCoro::Task<T>()> starter() const = 0;

private:
    struct Shared {
        std::function<QCoro::Task<T>()> starter;
        std::optional<SharedFuture<T>> future;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// A LazyFuture around a function that starts the work.
template <typename T>
class FnFuture : public LazyFuture<T> {
public:
    explicit FnFuture(std::function<QCoro::Task<T>()> start) : m_start(std::move(start)) {}

protected:
    std::function<QCoro::Task<T>()> starter() const override { return m_start; }

private:
    std::function<QCoro::Task<T>()> m_start;
};

} // namespace verallo
