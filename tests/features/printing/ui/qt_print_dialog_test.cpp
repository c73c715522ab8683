#include "features/printing/ui/qt_print_dialog.h"

#include "core/errors.h"
#include "features/printing/data/printers.h"
#include "features/printing/data/receipt_pdf.h"

#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

int pagesPrinted(const QByteArray& pdf, QPageSize sheet) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    printer.setPageSize(sheet);
    printPdfPages(printer, pdf);
    QPdfDocument printed;
    EXPECT_EQ(printed.load(out), QPdfDocument::Error::None);
    return printed.pageCount();
}

} // namespace

TEST(QtPrintDialog, ATicketFillsTheSheetWidthAndGoesOnOverMoreSheetsWhenLonger) {
    Receipt receipt = testReceipt(QStringLiteral("Bodega"));
    EXPECT_EQ(pagesPrinted(receiptPdf(receipt, QStringLiteral("80")), QPageSize(QPageSize::A4)), 1);
    for (int i = 0; i < 60; ++i)
        receipt.lines.append({QStringLiteral("Producto %1").arg(i), Decimal(1), Decimal(10), Decimal(10)});
    // About 1.4 m of 80 mm ticket, 2.6 times as tall once it is as wide as an A4 sheet.
    EXPECT_GE(pagesPrinted(receiptPdf(receipt, QStringLiteral("80")), QPageSize(QPageSize::A4)), 3);
}

TEST(QtPrintDialog, BytesThatAreNoPdfAreAPrintingFailure) {
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    try {
        printPdfPages(printer, QByteArray("no soy un PDF"));
        ADD_FAILURE() << "printed something that is no PDF";
    } catch (const StateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("PRINTER_FAILED")));
    }
}
