#pragma once

#include "features/printing/data/system_print_dialog.h"

namespace verallo {

// Qt's print dialog over the platform's printers (and printing to a PDF file), where the document draws its
// own pages.
class QtPrintDialog : public SystemPrintDialog {
public:
    // The printer starts on the document's own page size (read from its PDF with Qt PDF), so a ticket
    // printer prints it as it is. Raises StateError("PRINTER_FAILED") when that PDF cannot be read.
    QCoro::Task<> print(QString jobName, PrintDocument document) override;
};

} // namespace verallo
