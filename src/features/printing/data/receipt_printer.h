#pragma once

#include "features/printing/data/receipt.h"

#include <QCoroTask>

namespace verallo {

// Something a receipt can be printed on. A failure raises an error whose text carries a "PRINTER_" code.
class ReceiptPrinter {
public:
    enum class Kind { Bluetooth, System, Integrated };

    virtual ~ReceiptPrinter() = default;
    virtual Kind kind() const = 0;
    // Completes once the receipt has been handed over.
    virtual QCoro::Task<> printReceipt(Receipt receipt) = 0;
};

} // namespace verallo
