#pragma once

#include "features/printing/data/socket_printer_link.h"

#include <QTcpSocket>

namespace verallo {

// A network ticket printer on its raw port ("host:port", usually 9100): for printer emulators and printers
// on the network. Its one "paired device" is that endpoint.
class RawTcpPrinterLink : public SocketPrinterLink<QTcpSocket> {
public:
    explicit RawTcpPrinterLink(QString endpoint);

    const QString& endpoint() const { return m_endpoint; }

    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isOn() override;
    QCoro::Task<QList<PrinterDevice>> pairedDevices() override;

protected:
    QTcpSocket* makeSocket() override;
    // "host:port" with a port from 1 to 65535.
    bool startConnecting(QTcpSocket& socket, const QString& address) override;
    void startClosing(QTcpSocket& socket) override;

private:
    QString m_endpoint;
};

} // namespace verallo
