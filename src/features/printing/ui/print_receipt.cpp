/*
 * Prints a receipt and reports a failure on the page that asked for it. printReceipt() waits for
 * the attempt and passes its outcome to showPrintOutcome(), which can offer a second try through
 * the system dialog.
 */
#include "features/printing/ui/print_receipt.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "features/printing/data/printers.h"
#include "features/printing/data/printing_log.h"
#include "features/printing/data/system_print_dialog.h"
#include "features/printing/data/system_printer.h"

#include <QPointer>
#include <QWidget>

namespace verallo {

namespace {

constexpr std::chrono::seconds kFailureBar{4};

// Holds the printer for as long as it prints.
QCoro::Task<> printOn(std::shared_ptr<ReceiptPrinter> printer, Receipt receipt) {
    co_await printer->printReceipt(std::move(receipt));
}

} // namespace

QCoro::Task<> printReceipt(QWidget* context, ProviderContainer& container, Receipt receipt) {
    // The page may be closed while the printer works, so it is tested again after the wait.
    QPointer<QWidget> page = context;
    if (!page)
        co_return;
    const PrintOutcome outcome = co_await attemptPrint(container, receipt);
    if (page)
        showPrintOutcome(page, container, outcome, receipt);
}

void showPrintOutcome(QWidget* context, ProviderContainer& container, const PrintOutcome& outcome,
                      const Receipt& receipt) {
    if (outcome.printed())
        return;
    std::optional<MessageAction> useSystem;
    if (outcome.offerSystem) {
        // The action runs after this function has returned: the receipt and the paper are copied
        // into it, but the container is kept as a pointer and must outlive the message bar.
        ProviderContainer* scope = &container;
        useSystem = MessageAction{
            QStringLiteral("Usar sistema"), [scope, paper = outcome.paper, receipt] {
                auto printer = std::make_shared<SystemPrinter>(scope->read(systemPrintDialogProvider), paper);
                // The user already saw why the first try failed; this one only logs.
                startLogged(printOn(printer, receipt), QStringLiteral("printing on the system printer"));
            }};
    }
    // An outcome that did not print must carry an error, since it is read unchecked here.
    showMessage(context, friendlyError(*outcome.error), kFailureBar, std::move(useSystem));
}

} // namespace verallo
