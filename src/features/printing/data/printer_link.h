#pragma once

#include "core/async/serial_queue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace verallo {

// A ticket printer the system has paired with. The name may be empty.
struct PrinterDevice {
    QString name;
    QString address;

    bool operator==(const PrinterDevice&) const = default;
};

// The way to a ticket printer: one connection per print, opened by address, one write, then closed. Every
// operation answers rather than throws for the ordinary failures; an implementation may still throw.
class PrinterLink {
public:
    virtual ~PrinterLink() = default;

    // Whether the system lets this program use the radio.
    virtual QCoro::Task<bool> isPermissionGranted() = 0;
    virtual QCoro::Task<bool> isOn() = 0;
    // In the order the system lists them.
    virtual QCoro::Task<QList<PrinterDevice>> pairedDevices() = 0;
    // True once connected. May wait long: callers put their own limit on it, and `disconnect` ends a
    // connection attempt still waiting with false.
    virtual QCoro::Task<bool> connectTo(QString address) = 0;
    // True once the printer has taken every byte.
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
    // Closes the connection or the attempt; harmless when there is none.
    virtual QCoro::Task<> disconnect() = 0;

    // A printer takes one connection at a time: a print holds a turn from its connection to its disconnect,
    // and a second one (an automatic print and a tap on "Imprimir") waits for it.
    SerialQueue& prints() { return m_prints; }

private:
    SerialQueue m_prints;
};

} // namespace verallo
