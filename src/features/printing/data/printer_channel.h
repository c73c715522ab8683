#pragma once

#include "core/errors.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

namespace verallo {

// A failure reported by the native side of a platform channel.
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

// The native side of a point-of-sale terminal's built-in printer, channel "verallo/printer".
class PrinterChannel {
public:
    static constexpr const char* kName = "verallo/printer";

    virtual ~PrinterChannel() = default;
    // Calls `method` with `arguments`; raises PlatformChannelError for a failure of the native side.
    virtual QCoro::Task<> invoke(QString method, QVariantMap arguments) = 0;
};

// The desktop has no built-in printer: every call reports the missing native side (MissingChannelError).
class DesktopPrinterChannel : public PrinterChannel {
public:
    QCoro::Task<> invoke(QString method, QVariantMap arguments) override;
};

} // namespace verallo
