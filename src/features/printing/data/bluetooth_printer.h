#pragma once

#include "core/time/clock.h"
#include "features/printing/data/receipt_printer.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace verallo {

class PrinterLink;

// A Bluetooth ticket printer: the ESC/POS ticket over a connection of its own for every print.
class BluetoothPrinter : public ReceiptPrinter {
public:
    static constexpr Millis kConnectLimit{15000};

    // `paperMm` is 58 or 80.
    BluetoothPrinter(std::shared_ptr<PrinterLink> link, QString mac, int paperMm, Clock& clock = appClock());

    Kind kind() const override { return Kind::Bluetooth; }
    const QString& mac() const { return m_mac; }
    int paperMm() const { return m_paperMm; }

    QCoro::Task<> printReceipt(Receipt receipt) override;
    // Permission, radio on, connect within 15 s, one write, and a disconnect whatever happened. Raises
    // "PRINTER_BT_PERMISSION", "PRINTER_BT_OFF", "PRINTER_NOT_CONNECTED" or "PRINTER_WRITE", or what the link
    // raised.
    QCoro::Task<> printBytes(QByteArray bytes);

private:
    std::shared_ptr<PrinterLink> m_link;
    QString m_mac;
    int m_paperMm;
    Clock& m_clock;
};

} // namespace verallo
