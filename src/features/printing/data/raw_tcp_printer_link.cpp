/*
 * Supplies the TCP specifics of a socket printer link: the endpoint given at construction is
 * listed as the only device, and its address is split into host and port when connecting.
 */
#include "features/printing/data/raw_tcp_printer_link.h"

namespace verallo {

RawTcpPrinterLink::RawTcpPrinterLink(QString endpoint) : m_endpoint(std::move(endpoint)) {}

QCoro::Task<bool> RawTcpPrinterLink::isPermissionGranted() {
    co_return true;
}

QCoro::Task<bool> RawTcpPrinterLink::isOn() {
    co_return true;
}

QCoro::Task<QList<PrinterDevice>> RawTcpPrinterLink::pairedDevices() {
    co_return QList<PrinterDevice>{{QStringLiteral("Impresora de red"), m_endpoint}};
}

QTcpSocket* RawTcpPrinterLink::makeSocket() {
    return new QTcpSocket;
}

bool RawTcpPrinterLink::startConnecting(QTcpSocket& socket, const QString& address) {
    // Splits at the last colon, so "localhost:9100" gives "localhost" and 9100; ":9100" has its
    // colon at 0 and is refused for lack of a host.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint port = address.mid(colon + 1).toUInt(&ok);
    // The range check must precede the quint16 cast, which would wrap 65537 to 1.
    if (!ok || port == 0 || port > 65535)
        return false;
    socket.connectToHost(address.left(colon), quint16(port));
    return true;
}

void RawTcpPrinterLink::startClosing(QTcpSocket& socket) {
    socket.disconnectFromHost();
}

} // namespace verallo
