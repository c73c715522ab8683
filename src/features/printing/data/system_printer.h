#pragma once

#include "features/printing/data/receipt_printer.h"

#include <QString>

#include <memory>

namespace verallo {

class SystemPrintDialog;

// The operating system's printers: the receipt PDF handed to the print dialog.
class SystemPrinter : public ReceiptPrinter {
public:
    // `paper` is "58", "80" or "a4".
    SystemPrinter(std::shared_ptr<SystemPrintDialog> dialog, QString paper);

    Kind kind() const override { return Kind::System; }
    const QString& paper() const { return m_paper; }

    // The job is "comprobante-" and the sale number, or "comprobante-venta" without one.
    QCoro::Task<> printReceipt(Receipt receipt) override;
    static QString jobName(const Receipt& receipt);

private:
    std::shared_ptr<SystemPrintDialog> m_dialog;
    QString m_paper;
};

} // namespace verallo
