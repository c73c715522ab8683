#pragma once

#include "core/state/state.h"
#include "features/printing/data/printer_link.h"
#include "features/printing/data/receipt_printer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class PrinterChannel;

// The link to ticket printers: Bluetooth, or the raw TCP printer named by the environment variable
// VERALLO_RAW_PRINTER ("host:port", for trying tickets against a printer emulator).
extern const Provider<std::shared_ptr<PrinterLink>> printerLinkProvider;
// The native side of a terminal's built-in printer.
extern const Provider<std::shared_ptr<PrinterChannel>> printerChannelProvider;
// Whether this device has a built-in printer: never on the platforms this program runs on.
extern const FutureProvider<bool> integratedPrinterProvider;

// The printer of the current settings: a chosen Bluetooth printer with its address (58 mm tickets for paper
// "58", else 80 mm), the built-in one, or otherwise the system printer with the chosen paper. With no kind
// chosen, the built-in printer when there is one, else the system printer.
QCoro::Task<std::shared_ptr<ReceiptPrinter>> currentPrinter(ProviderContainer& container);

// How a print ended.
struct PrintOutcome {
    // The failure's text, which always carries a "PRINTER_" code; none when the receipt was handed over.
    std::optional<QString> error;
    // Offer the system printer instead: every failure but one of the system printer itself.
    bool offerSystem = false;
    // The paper of the settings when the print began ("58" while they were not loaded yet).
    QString paper = QStringLiteral("58");

    bool printed() const { return !error; }
};

// The text a printing failure is shown by: its own when it carries a "PRINTER_" code, else "PRINTER_FAILED".
// The original goes to the log as a failure of `during`.
QString printingFailure(const std::exception_ptr& error, const QString& during);

// Prints `receipt` on the current printer. Never raises: a failure without a printer code is reported as
// "PRINTER_FAILED", and its original text goes to the log.
QCoro::Task<PrintOutcome> attemptPrint(ProviderContainer& container, Receipt receipt);

// The sample receipt of the test print, with the accented letters of the code page.
Receipt testReceipt(const QString& shopName);

// The printers paired with this device. Raises "PRINTER_BT_PERMISSION" without the permission and
// "PRINTER_BT_OFF" with the radio off.
QCoro::Task<QList<PrinterDevice>> pairedPrinters(ProviderContainer& container);

} // namespace verallo
