#pragma once

#include "features/printing/data/socket_printer_link.h"

#include <QBluetoothSocket>

namespace verallo {

// Bluetooth ticket printers through the serial port profile (RFCOMM).
class BluetoothPrinterLink : public SocketPrinterLink<QBluetoothSocket> {
public:
    // How long a search for paired devices listens; the system reports the known ones first.
    static constexpr Millis kSearchLimit{4000};

    // The desktop asks for no Bluetooth permission at run time.
    QCoro::Task<bool> isPermissionGranted() override;
    // False without an adapter or with the adapter powered off.
    QCoro::Task<bool> isOn() override;
    QCoro::Task<QList<PrinterDevice>> pairedDevices() override;

protected:
    QBluetoothSocket* makeSocket() override;
    bool startConnecting(QBluetoothSocket& socket, const QString& address) override;
    void startClosing(QBluetoothSocket& socket) override;
};

} // namespace verallo
