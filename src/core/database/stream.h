#pragma once

#include "core/async/cancel_handle.h"
#include "core/async/shared_future.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace verallo {

// A sequence of values delivered on the UI thread. Each listen() starts its own listening: the current value
// first, then a new one after every change.
template <typename T> class Stream {
public:
    using DataFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using ListenFn = std::function<CancelHandle(DataFn, ErrorFn)>;

    explicit Stream(ListenFn listen) : m_listen(std::move(listen)) {}

    // Destroying the handle stops the listening.
    [[nodiscard]] CancelHandle listen(DataFn onData, ErrorFn onError = {}) const {
        return m_listen(std::move(onData), std::move(onError));
    }

    // The first value (or error), then stops listening.
    QCoro::Task<T> first() const {
        struct State {
            Promise<T> promise;
            CancelHandle subscription;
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
