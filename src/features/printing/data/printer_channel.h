#pragma once

#include "core/channel_errors.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

namespace verallo {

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
