/*
 * Chooses a printer from the stored settings and runs a print on it, turning exceptions into a
 * PrintOutcome. attemptPrint goes through currentPrinter, which awaits the settings and wraps the
 * link, channel or dialog taken from a provider. A failure then passes through printingFailure,
 * which logs it and reduces it to text. pairedPrinters takes its link from the same provider as
 * Bluetooth printing, so an address it lists has the form that link expects.
 */
#include "features/printing/data/printers.h"

#include "core/errors.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "features/printing/data/bluetooth_printer.h"
#include "features/printing/data/bluetooth_printer_link.h"
#include "features/printing/data/integrated_printer.h"
#include "features/printing/data/printer_channel.h"
#include "features/printing/data/printer_settings.h"
#include "features/printing/data/printing_log.h"
#include "features/printing/data/raw_tcp_printer_link.h"
#include "features/printing/data/system_print_dialog.h"
#include "features/printing/data/system_printer.h"

namespace verallo {

const Provider<std::shared_ptr<PrinterLink>> printerLinkProvider{
    "printerLink", [](Ref&) -> std::shared_ptr<PrinterLink> {
        const QString raw = qEnvironmentVariable("VERALLO_RAW_PRINTER");
        // An unset and an empty variable both lead to Bluetooth. The endpoint text is not checked
        // here; a malformed one only shows up when a connection is started.
        if (!raw.isEmpty())
            return std::make_shared<RawTcpPrinterLink>(raw);
        return std::make_shared<BluetoothPrinterLink>();
    }};

const Provider<std::shared_ptr<PrinterChannel>> printerChannelProvider{
    "printerChannel",
    [](Ref&) -> std::shared_ptr<PrinterChannel> { return std::make_shared<DesktopPrinterChannel>(); }};

const FutureProvider<bool> integratedPrinterProvider{
    "integratedPrinter", [](Ref&) -> QCoro::Task<bool> { co_return IntegratedPrinter::available(); }};

QCoro::Task<std::shared_ptr<ReceiptPrinter>> currentPrinter(ProviderContainer& container) {
    const PrinterSettings settings = co_await container.readFuture(printerSettingsProvider);
    QString kind;
    // A stored kind wins outright; the built-in printer is looked up only when there is none.
    if (settings.kind)
        kind = *settings.kind;
    else
        kind = co_await container.readFuture(integratedPrinterProvider) ? PrinterSettings::kIntegrated
                                                                        : PrinterSettings::kSystem;
    // Bluetooth without a stored address matches neither branch and ends at the system printer, as
    // does an unknown kind. Any paper but "58", "a4" included, gives 80 mm tickets.
    if (kind == PrinterSettings::kBluetooth && settings.mac)
        co_return std::make_shared<BluetoothPrinter>(container.read(printerLinkProvider), *settings.mac,
                                                     settings.paper == QLatin1String("58") ? 58 : 80);
    if (kind == PrinterSettings::kIntegrated)
        co_return std::make_shared<IntegratedPrinter>(container.read(printerChannelProvider));
    co_return std::make_shared<SystemPrinter>(container.read(systemPrintDialogProvider), settings.paper);
}

QString printingFailure(const std::exception_ptr& error, const QString& during) {
    qCWarning(lcPrinting).noquote() << during << "failed:" << errorLogText(error);
    const QString text = errorSearchText(error);
    return text.contains(QLatin1String("PRINTER_")) ? text : QStringLiteral("PRINTER_FAILED");
}

QCoro::Task<PrintOutcome> attemptPrint(ProviderContainer& container, Receipt receipt) {
    PrintOutcome outcome;
    // Takes whatever is loaded at this moment without waiting, so the outcome has a paper even
    // when loading the settings fails below.
    if (const auto loaded = container.read(printerSettingsProvider).valueOrNull())
        outcome.paper = loaded->paper;
    // Declared outside the try block because its state is needed after a failure: still null means
    // that choosing the printer failed, not the printing.
    std::shared_ptr<ReceiptPrinter> printer;
    std::exception_ptr failure;
    try {
        printer = co_await currentPrinter(container);
        co_await printer->printReceipt(receipt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return outcome;
    outcome.error = printingFailure(failure, QStringLiteral("printing a receipt"));
    outcome.offerSystem = !printer || printer->kind() != ReceiptPrinter::Kind::System;
    co_return outcome;
}

Receipt testReceipt(const QString& shopName) {
    Receipt receipt;
    receipt.shopName = shopName;
    // The amounts agree with each other: 1 x 120 + 2 x 250 = 620, and 380 is the change from 1000.
    // With no number set, the title reads as a sale pending synchronisation.
    receipt.lines = {{QStringLiteral("Café con leche"), Decimal(1), Decimal(120), Decimal(120)},
                     {QStringLiteral("Piña colada (ÁÉÍÓÚ ñÑ ¿¡)"), Decimal(2), Decimal(250), Decimal(500)}};
    receipt.total = Decimal(620);
    receipt.time = appClock().now().toLocalTime();
    receipt.paymentLabel = QStringLiteral("Efectivo");
    receipt.rateSource = QStringLiteral("elTOQUE");
    receipt.change = QStringLiteral("380 CUP");
    return receipt;
}

QCoro::Task<QList<PrinterDevice>> pairedPrinters(ProviderContainer& container) {
    const auto link = container.read(printerLinkProvider);
    // Permission is checked before the radio, so when both are missing the permission error is the
    // one reported.
    if (!co_await link->isPermissionGranted())
        throw StateError(QStringLiteral("PRINTER_BT_PERMISSION"));
    if (!co_await link->isOn())
        throw StateError(QStringLiteral("PRINTER_BT_OFF"));
    co_return co_await link->pairedDevices();
}

} // namespace verallo
