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

// A write that carries no key of its own (a new customer, a cancellation): the server cannot tell it from a
// second one when it comes twice. It is made safe to repeat on this side: after a failure that may hide a
// success, the server is read back (`find`: the write's result when the server already holds it) before the
// failure is believed, and again before the next attempt sends it once more when that reading failed too.
// One per editor or action; UI thread only.
template <class T> class RepeatSafeWrite {
public:
    using Send = std::function<QCoro::Task<T>()>;
    using Find = std::function<QCoro::Task<std::optional<T>>()>;

    // Whether the last attempt's outcome is still unknown (its reading back failed as well).
    bool isUnknown() const { return static_cast<bool>(m_state->unknown); }

    // Sends `send`, unless the server turns out to hold the unknown attempt before it already. Raises the
    // failure of the send when the server does not hold it, or when that cannot be told.
    QCoro::Task<T> run(Send send, Find find) { return attempt(m_state, std::move(send), std::move(find)); }

private:
    struct State {
        // How to look for the attempt whose outcome is unknown; empty when there is none.
        Find unknown;
    };

    static QCoro::Task<T> attempt(std::shared_ptr<State> state, Send send, Find find) {
        if (state->unknown) {
            // Raises while the server still cannot be read: the earlier attempt stays unknown.
            const std::optional<T> earlier = co_await state->unknown();
            state->unknown = nullptr;
            if (earlier)
                co_return *earlier;
        }
        std::exception_ptr failure;
        try {
            co_return co_await send();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!mayHaveBeenApplied(failure))
            std::rethrow_exception(failure);
        state->unknown = find;
        std::optional<T> found;
        try {
            found = co_await find();
        } catch (...) {
            // Still unknown: the next attempt reads back first.
            std::rethrow_exception(failure);
        }
        state->unknown = nullptr;
        if (found)
            co_return *found;
        std::rethrow_exception(failure);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace verallo
