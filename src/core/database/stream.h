#pragma once

#include "core/async/shared_future.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace verallo {

// A live listening on a Stream. Cancelled when destroyed or on cancel(); movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto fn = std::exchange(m_cancel, nullptr))
            fn();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// A sequence of values delivered on the UI thread. Each listen() starts its own listening: the current value
// first, then a new one after every change.
template <typename T> class Stream {
public:
    using DataFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using ListenFn = std::function<Subscription(DataFn, ErrorFn)>;

    explicit Stream(ListenFn listen) : m_listen(std::move(listen)) {}

    [[nodiscard]] Subscription listen(DataFn onData, ErrorFn onError = {}) const {
        return m_listen(std::move(onData), std::move(onError));
    }

    // The first value (or error), then stops listening.
    QCoro::Task<T> first() const {
        struct State {
            Promise<T> promise;
            Subscription subscription;
        };
        auto state = std::make_shared<State>();
        state->subscription = listen(
            [state](const T& value) {
                state->promise.complete(value);
                state->subscription.cancel();
            },
            [state](std::exception_ptr error) {
                state->promise.fail(error);
                state->subscription.cancel();
            });
        // A value delivered during listen() itself finds the subscription not yet stored.
        if (state->promise.isSettled())
            state->subscription.cancel();
        return state->promise.future().task();
    }

private:
    ListenFn m_listen;
};

} // namespace verallo
