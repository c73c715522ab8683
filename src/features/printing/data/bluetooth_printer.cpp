/*
 * Sends a ticket to a Bluetooth printer as one guarded session on the shared link. printReceipt
 * turns the receipt into bytes for the paper width and hands them to printBytes, which waits for
 * its turn in the link's queue before it touches the radio.
 */
#include "features/printing/data/bluetooth_printer.h"

#include "core/async/timeout.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "features/printing/data/printer_link.h"
#include "features/printing/data/printing_log.h"
#include "features/printing/data/ticket.h"

namespace verallo {

BluetoothPrinter::BluetoothPrinter(std::shared_ptr<PrinterLink> link, QString mac, int paperMm, Clock& clock)
    : m_link(std::move(link)), m_mac(std::move(mac)), m_paperMm(paperMm), m_clock(clock) {}

QCoro::Task<> BluetoothPrinter::printReceipt(Receipt receipt) {
    co_await printBytes(escPosTicket(ticketRows(receipt), m_paperMm));
}

QCoro::Task<> BluetoothPrinter::printBytes(QByteArray bytes) {
    const auto link = m_link;
    // Held until the coroutine ends, so the next print cannot connect before this one has
    // disconnected.
    const SerialQueue::Turn turn = co_await link->prints().next();
    if (!co_await link->isPermissionGranted())
        throw StateError(QStringLiteral("PRINTER_BT_PERMISSION"));
    if (!co_await link->isOn())
        throw StateError(QStringLiteral("PRINTER_BT_OFF"));
    std::exception_ptr failure;
    try {
        bool connected = false;
        try {
            // A timeout leaves the attempt pending on the link; the disconnect below is what ends
            // it.
            connected = co_await timeout(link->connectTo(m_mac), kConnectLimit, m_clock);
        } catch (const TimeoutException&) {
            // A printer that never answers is one that refused.
        }
        if (!connected)
            throw StateError(QStringLiteral("PRINTER_NOT_CONNECTED"));
        if (!co_await link->write(bytes))
            throw StateError(QStringLiteral("PRINTER_WRITE"));
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // disconnect has to be awaited.
        failure = std::current_exception();
    }
    try {
        co_await link->disconnect();
    } catch (...) {
        // Only logged, so that it neither fails a finished print nor hides the failure kept above.
        qCWarning(lcPrinting) << "disconnecting the ticket printer failed:"
                              << errorLogText(std::current_exception());
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace verallo
