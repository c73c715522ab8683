#include "features/printing/ui/qt_print_dialog.h"

#include "core/errors.h"
#include "features/printing/data/printers.h"
#include "features/printing/data/receipt_pdf.h"
#include "support/event_loop.h"

#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// A receipt printed to a PDF file on `sheet`, as the print dialog does once the user picks it.
class PrintedReceipt {
public:
    PrintedReceipt(const Receipt& receipt, QPageSize sheet, const QString& paper = QStringLiteral("80"))
        : m_path(m_folder.filePath(QStringLiteral("printed.pdf"))) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
        printer.setPageSize(sheet);
        paintReceipt(printer, receipt, paper);
    }

    int pages() const {
        QPdfDocument printed;
        EXPECT_EQ(printed.load(m_path), QPdfDocument::Error::None);
        return printed.pageCount();
    }
    // The words poppler reads back from the file: none when the pages are pictures.
    QStringList words() const {
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), m_path, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput())
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace

// Printed to a PDF, the receipt is text a reader can search and copy, not a picture of it.
TEST(QtPrintDialog, APrintedReceiptIsText) {
    Receipt receipt = testReceipt(QStringLiteral("Bodega La Esquina"));
    receipt.lines.append({QStringLiteral("Café con leche"), Decimal(2), Decimal(120), Decimal(240)});
    for (const QString& paper : {QStringLiteral("58"), QStringLiteral("80"), QStringLiteral("a4")}) {
        const QStringList words = PrintedReceipt(receipt, QPageSize(QPageSize::A4), paper).words();
        for (const char* word : {"Bodega", "Esquina", "Café", "leche", "TOTAL"})
            EXPECT_TRUE(words.contains(QString::fromUtf8(word)))
                << paper.toStdString() << ": " << word << " not in " << words.join(u' ').toStdString();
    }
}

TEST(QtPrintDialog, ATicketFillsTheSheetWidthAndGoesOnOverMoreSheetsWhenLonger) {
    Receipt receipt = testReceipt(QStringLiteral("Bodega"));
    EXPECT_EQ(PrintedReceipt(receipt, QPageSize(QPageSize::A4)).pages(), 1);
    for (int i = 0; i < 60; ++i)
        receipt.lines.append({QStringLiteral("Producto %1").arg(i), Decimal(1), Decimal(10), Decimal(10)});
    // About 1.4 m of 80 mm ticket, 2.6 times as tall once it is as wide as an A4 sheet.
    const PrintedReceipt printed(receipt, QPageSize(QPageSize::A4));
    EXPECT_GE(printed.pages(), 3);
    // Sheets break between rows: no line is cut in two or lost.
    const QStringList words = printed.words();
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(words.contains(QString::number(i))) << i;
}

// The dialog takes the sheet's size from the document's PDF: bytes that are no PDF are a printing failure.
TEST(QtPrintDialog, BytesThatAreNoPdfAreAPrintingFailure) {
    QtPrintDialog dialog;
    bool drawn = false;
    try {
        test::await(dialog.print(
            QStringLiteral("comprobante-1"),
            PrintDocument{QByteArray("no soy un PDF"), [&drawn](QPagedPaintDevice&) { drawn = true; }}));
        ADD_FAILURE() << "printed something that is no PDF";
    } catch (const StateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("PRINTER_FAILED")));
    }
    EXPECT_FALSE(drawn);
}
