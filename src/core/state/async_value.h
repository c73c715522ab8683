#pragma once

#include "core/errors.h"

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace verallo {

// The state of an asynchronous provider: loading, data or error. A reload keeps what the previous state held,
// so a screen can go on showing the last data (and the last error) while new data is on its way, and an error
// after data still carries that data (`hasValue`).
template <typename T> class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(std::nullopt, nullptr, true); }
    static AsyncValue data(T value) { return AsyncValue(std::move(value), nullptr, false); }
    static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(std::nullopt, std::move(error), false);
    }

    // This state with the previous state's value (and, while loading, its error) carried over where this one
    // has none: a reload or failure keeps the last data.
    AsyncValue withPrevious(const AsyncValue& previous) const {
        AsyncValue next = *this;
        if (!next.m_value && previous.m_value)
            next.m_value = previous.m_value;
        if (next.m_loading && !next.m_error)
            next.m_error = previous.m_error;
        return next;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    std::exception_ptr error() const { return m_error; }
    QString errorText() const { return m_error ? verallo::errorText(m_error) : QString(); }

    // The data, also while reloading or after a failure that followed data.
    const std::optional<T>& valueOrNull() const { return m_value; }
    // The data; without any, rethrows the error, or raises StateError("ASYNC_VALUE_LOADING") while loading.
    const T& value() const {
        if (m_value)
            return *m_value;
        if (m_error)
            std::rethrow_exception(m_error);
        throw StateError(QStringLiteral("ASYNC_VALUE_LOADING"));
    }

    // Picks the branch to show. A reload shows what the state before it showed (its data or its error), so
    // the screen does not flash; only a first load with nothing to show takes `onLoading`. Test isLoading()
    // for a progress hint on top.
    template <typename OnData, typename OnLoading, typename OnError>
    auto when(OnData onData, OnLoading onLoading, OnError onError) const {
        if (m_error)
            return onError(m_error);
        if (m_value)
            return onData(*m_value);
        return onLoading();
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
        if (a.m_loading != b.m_loading || a.m_error != b.m_error ||
            a.m_value.has_value() != b.m_value.has_value())
            return false;
        if constexpr (std::equality_comparable<T>)
            return !a.m_value || *a.m_value == *b.m_value;
        else
            return !a.m_value; // values that cannot be compared always count as a change
    }

private:
    AsyncValue(std::optional<T> value, std::exception_ptr error, bool loading)
        : m_value(std::move(value)), m_error(std::move(error)), m_loading(loading) {}

    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading;
};

} // namespace verallo
