#pragma once

#include "features/printing/data/receipt_printer.h"

#include <memory>

namespace verallo {

class PrinterChannel;

// The built-in printer of a point-of-sale terminal, reached through the channel "verallo/printer" with the
// ticket rows themselves.
class IntegratedPrinter : public ReceiptPrinter {
public:
    // The terminal's printers take 32 columns whatever paper is chosen.
    static constexpr int kColumns = 32;

    explicit IntegratedPrinter(std::shared_ptr<PrinterChannel> channel);

    // No platform this program runs on has a built-in printer.
    static bool available() { return false; }

    Kind kind() const override { return Kind::Integrated; }
    // "print" {"width", "rows"}; a failure of the native side becomes "PRINTER_INTEGRATED " and its message.
    QCoro::Task<> printReceipt(Receipt receipt) override;

private:
    std::shared_ptr<PrinterChannel> m_channel;
};

} // namespace verallo
