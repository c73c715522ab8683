#pragma once

#include <optional>
#include <utility>

namespace verallo {

// One column of a change set: absent (not written; on insert the column takes its default), null, or a value.
// Null is representable for every column so that a NULL aimed at a required column is caught by validation
// instead of being silently dropped.
template <typename T> class Value {
public:
    Value() = default;
    Value(T value) : m_present(true), m_value(std::move(value)) {}
    Value(std::optional<T> value) : m_present(true), m_value(std::move(value)) {}

    static Value absent() { return Value(); }
    static Value null() { return Value(std::optional<T>()); }

    bool isPresent() const { return m_present; }
    bool isNull() const { return m_present && !m_value; }
    bool hasValue() const { return m_present && m_value.has_value(); }
    // The value; only meaningful when hasValue().
    const T& value() const { return *m_value; }
    const std::optional<T>& optional() const { return m_value; }

    bool operator==(const Value& other) const = default;

private:
    bool m_present = false;
    std::optional<T> m_value;
};

} // namespace verallo
