/*
 * Hands a receipt to the print dialog in two forms: a finished PDF, and a function that paints the
 * same receipt on the device the user picks.
 */
#include "features/printing/data/system_printer.h"

#include "features/printing/data/receipt_pdf.h"
#include "features/printing/data/system_print_dialog.h"

namespace verallo {

SystemPrinter::SystemPrinter(std::shared_ptr<SystemPrintDialog> dialog, QString paper)
    : m_dialog(std::move(dialog)), m_paper(std::move(paper)) {}

QString SystemPrinter::jobName(const Receipt& receipt) {
    return QStringLiteral("comprobante-") +
           (receipt.number ? QString::number(*receipt.number) : QStringLiteral("venta"));
}

QCoro::Task<> SystemPrinter::printReceipt(Receipt receipt) {
    // Local copies keep the dialog and the paper usable while the coroutine waits, even if this
    // printer is destroyed meanwhile.
    const auto dialog = m_dialog;
    const QString paper = m_paper;
    PrintDocument document{receiptPdf(receipt, paper), [receipt, paper](QPagedPaintDevice& device) {
                               paintReceipt(device, receipt, paper);
                           }};
    co_await dialog->print(jobName(receipt), std::move(document));
}

} // namespace verallo
