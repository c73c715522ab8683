#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace verallo {

namespace detail {

template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T> struct FutureState {
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    std::vector<std::function<void()>> callbacks;

    bool done() const { return value.has_value() || error != nullptr; }

    void settle() {
        // Waiters run inline; moving the list out first lets them add callbacks or drop their futures.
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto& callback : pending)
            callback();
    }
};

} // namespace detail

// A result that any number of waiters share: each waiter gets the same value (a copy) or the same exception.
// Waiters are resumed inline, in the order they started waiting, when the result arrives.
template <typename T> class SharedFuture {
public:
    using State = detail::FutureState<T>;

    SharedFuture() : m_state(std::make_shared<State>()) {}

    // Drives `task` to completion whether or not anybody waits. `keepAlive` lives until it completes (the
    // closure that made a coroutine lambda's task, for instance).
    static SharedFuture start(QCoro::Task<T> task, std::shared_ptr<void> keepAlive = {}) {
        SharedFuture future;
        drive(future.m_state, std::move(task), std::move(keepAlive));
        return future;
    }

    bool isReady() const { return m_state->done(); }
    bool hasError() const { return m_state->error != nullptr; }
    std::exception_ptr error() const { return m_state->error; }

    // The result; rethrows the error. Only valid once ready.
    detail::Stored<T> result() const {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

    // Runs `callback` once the result is there (at once when it already is).
    void onComplete(std::function<void()> callback) const {
        if (isReady())
            callback();
        else
            m_state->callbacks.push_back(std::move(callback));
    }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done(); }
            void await_suspend(std::coroutine_handle<> waiter) {
                state->callbacks.push_back([waiter] { waiter.resume(); });
            }
            T await_resume() const {
                if (state->error)
                    std::rethrow_exception(state->error);
                if constexpr (!std::is_void_v<T>)
                    return *state->value;
            }
        };
        return Awaiter{m_state};
    }

    // A task that completes with this future's result; for APIs that want a QCoro::Task.
    QCoro::Task<T> task() const {
        auto self = *this;
        co_return co_await self;
    }

    bool sameAs(const SharedFuture& other) const { return m_state == other.m_state; }

protected:
    template <typename> friend class Promise;
    std::shared_ptr<State> m_state;

private:
    static QCoro::Task<> drive(std::shared_ptr<State> state, QCoro::Task<T> task,
                               std::shared_ptr<void> keep) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace();
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        keep.reset();
        state->settle();
    }
};

// The writing side of a SharedFuture, for results that come from callbacks or signals. The first of
// `complete`/`fail` wins; later calls are ignored and report false.
template <typename T> class Promise {
public:
    SharedFuture<T> future() const { return m_future; }
    bool isSettled() const { return m_future.isReady(); }

    template <typename... Args> bool complete(Args&&... value) {
        auto& state = *m_future.m_state;
        if (state.done())
            return false;
        state.value.emplace(std::forward<Args>(value)...);
        auto keep = m_future.m_state;
        keep->settle();
        return true;
    }

    bool fail(std::exception_ptr error) {
        auto& state = *m_future.m_state;
        if (state.done())
            return false;
        state.error = std::move(error);
        auto keep = m_future.m_state;
        keep->settle();
        return true;
    }

    template <typename E> bool fail(E&& error) {
        return fail(std::make_exception_ptr(std::forward<E>(error)));
    }

    // Completes with `source`'s result or error, once it has one.
    void follow(const SharedFuture<T>& source) {
        auto self = *this;
        source.onComplete([self, source]() mutable {
            if (source.hasError())
                self.fail(source.error());
            else if constexpr (std::is_void_v<T>)
                self.complete();
            else
                self.complete(source.result());
        });
    }

private:
    SharedFuture<T> m_future;
};

} // namespace verallo
