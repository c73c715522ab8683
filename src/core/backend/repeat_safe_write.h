#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace verallo {

// Whether a failed write may still have been applied by the server: its answer was lost (no connection, a
// drop, a time-out, an answer that cannot be read, a gateway's 5xx without a code of the server's) rather
// than refused. A refusal of the server itself (a business code, an SQL state, a 4xx) applied nothing.
bool mayHaveBeenApplied(std::exception_ptr error);
// Whether the failure is a time-out of the caller's own.
bool isTimeOut(std::exception_ptr error);

// What a write does when its time-out passes.
enum class AfterTimeOut {
    // Reads the server back at once; when it does not hold the write yet, the outcome stays unknown (the
    // request may still be applied) and nothing is sent again.
    readBack,
    // Gives the screen back with the time-out: the caller has waited its whole limit, and the next attempt
    // reads back first.
    leaveUnknown,
};

// A direct write whose second copy the server would not recognise as the first (a new customer, a
// cancellation, a redeemed invitation): sent twice, it is applied twice, or refused the second time though
// the first went through. It is made safe to repeat on this side. After a failure that may hide a success,
// the server is read back (`find`: the write's result when the server holds it) before the failure is
// believed. When the request is over (a lost connection, a gateway's error) and the server does not hold the
// write, it is sent once more, and a second loss is left unknown. An unknown outcome (its reading back
// failed, a time-out) is read back before the next attempt sends anything. Never a blind duplicate. Copies
// share their state; one per editor or action, UI thread only. `send` is the first attempt and the one sent
// again: it must make the same write.
template <class T> class RepeatSafeWrite {
public:
    using Send = std::function<QCoro::Task<T>()>;
    using Find = std::function<QCoro::Task<std::optional<T>>()>;

    explicit RepeatSafeWrite(AfterTimeOut afterTimeOut = AfterTimeOut::readBack)
        : m_state(std::make_shared<State>()) {
        m_state->afterTimeOut = afterTimeOut;
    }

    // Whether the last attempt's outcome is still unknown.
    bool isUnknown() const { return static_cast<bool>(m_state->unknown); }

    // Sends `send`, unless the server turns out to hold the unknown attempt before it already. Raises the
    // failure of the send when the server does not hold the write after it was sent twice, when the server
    // cannot be read, or after a time-out left unknown.
    QCoro::Task<T> run(Send send, Find find) { return attempt(m_state, std::move(send), std::move(find)); }

private:
    struct State {
        // How to look for the attempt whose outcome is unknown; empty when there is none.
        Find unknown;
        AfterTimeOut afterTimeOut = AfterTimeOut::readBack;
    };

    static QCoro::Task<T> attempt(std::shared_ptr<State> state, Send send, Find find) {
        if (state->unknown) {
            // Raises while the server still cannot be read: the earlier attempt stays unknown. The look runs on
            // a copy: a coroutine lambda's captures must outlive it.
            const Find look = state->unknown;
            const std::optional<T> earlier = co_await look();
            state->unknown = nullptr;
            if (earlier)
                co_return *earlier;
        }
        for (int round = 0;; ++round) {
            std::exception_ptr failure;
            try {
                co_return co_await send();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!mayHaveBeenApplied(failure)) {
                state->unknown = nullptr;
                std::rethrow_exception(failure);
            }
            state->unknown = find;
            const bool timedOut = isTimeOut(failure);
            // Sent twice and lost twice: the line is down, and the next press reads back first.
            if (round > 0 || (timedOut && state->afterTimeOut == AfterTimeOut::leaveUnknown))
                std::rethrow_exception(failure);
            std::optional<T> found;
            try {
                found = co_await find();
            } catch (...) {
                // Still unknown: the next attempt reads back first.
                std::rethrow_exception(failure);
            }
            if (found) {
                state->unknown = nullptr;
                co_return *found;
            }
            // A request past its time may still be applied by the server: it stays unknown, and it is not
            // sent again behind the user's back.
            if (timedOut)
                std::rethrow_exception(failure);
            // Not on the server: the write never arrived, and it is sent again once.
            state->unknown = nullptr;
        }
    }

    std::shared_ptr<State> m_state;
};

// A direct write that carries a key the server knows it by (a supplier payment's id, a return's key, a stock
// count's id): a second copy is taken for the first, its answer the first one's. So the server is not read
// back: after a lost connection the write is sent again once, with the same key, and its answer tells. A
// time-out is the caller's (its next try sends the same key).
template <class T> QCoro::Task<T> sendWithKey(std::function<QCoro::Task<T>()> send) {
    std::exception_ptr failure;
    try {
        co_return co_await send();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!mayHaveBeenApplied(failure) || isTimeOut(failure))
        std::rethrow_exception(failure);
    co_return co_await send();
}

} // namespace verallo
