#pragma once

#include "core/errors.h"

#include <QString>

namespace verallo {

// A call on a native channel for which this platform has no native side.
class MissingChannelError : public VeralloError {
public:
    explicit MissingChannelError(QString method, QString channel = QStringLiteral("verallo/sound"))
        : m_method(std::move(method)), m_channel(std::move(channel)) {}
    QString method() const { return m_method; }
    QString channel() const { return m_channel; }
    QString toString() const override;

private:
    QString m_method;
    QString m_channel;
};

// A failure reported by the native side of a platform channel, with its code.
class PlatformChannelError : public VeralloError {
public:
    PlatformChannelError(QString code, QString message)
        : m_code(std::move(code)), m_message(std::move(message)) {}
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    QString toString() const override;

private:
    QString m_code;
    QString m_message;
};

} // namespace verallo
