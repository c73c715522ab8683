#pragma once

#include "core/errors.h"

namespace verallo {

// A cart rule the user broke; the message is the Spanish text the screen shows as it is.
class CartException : public VeralloError {
public:
    explicit CartException(QString message) : m_message(std::move(message)) {}
    QString message() const { return m_message; }
    QString toString() const override { return m_message; }

private:
    QString m_message;
};

} // namespace verallo
