#pragma once

#include "features/printing/data/system_print_dialog.h"

class QPrinter;

namespace verallo {

// Qt's print dialog over the platform's printers (and printing to a PDF file), rendering the receipt's pages
// with Qt PDF.
class QtPrintDialog : public SystemPrintDialog {
public:
    // The printer starts on the document's own page size, so a ticket printer prints it as it is.
    QCoro::Task<> print(QString jobName, QByteArray pdf) override;
};

// Draws every page of `pdf` on `printer`, scaled to the printable width and continued on further sheets
// when it is longer than one. Raises StateError("PRINTER_FAILED") when the PDF cannot be read or the printer
// cannot be opened.
void printPdfPages(QPrinter& printer, const QByteArray& pdf);

} // namespace verallo
