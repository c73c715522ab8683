/*
 * Shows Qt's print dialog for a document and lets the document draw itself once the user accepts.
 * The page size comes first, read from the document's PDF through a short-lived temporary file.
 * The dialog opens without blocking, and the coroutine waits on a promise that either closing or
 * destroying the dialog completes.
 */
#include "features/printing/ui/qt_print_dialog.h"

#include "core/async/shared_future.h"
#include "core/errors.h"

#include <QApplication>
#include <QDir>
#include <QPageSize>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <memory>

namespace verallo {

namespace {

// Qt PDF reads a whole document synchronously only from a file.
class LoadedPdf {
public:
    // The order of the tests matters: the file must be open before the write, and flushed before
    // the reader loads it by name.
    explicit LoadedPdf(const QByteArray& pdf)
        : m_file(QDir::tempPath() + QStringLiteral("/verallo-XXXXXX.pdf")) {
        // Bytes that are plainly no PDF never reach the reader, which keeps memory of every failed load.
        if (!pdf.startsWith("%PDF-") || !m_file.open() || m_file.write(pdf) != pdf.size() ||
            !m_file.flush() || m_document.load(m_file.fileName()) != QPdfDocument::Error::None ||
            m_document.pageCount() < 1)
            throw StateError(QStringLiteral("PRINTER_FAILED: the receipt PDF cannot be read"));
    }
    QPdfDocument& document() { return m_document; }

private:
    // Declared before the document so that it is destroyed after it: the reader lets go of the
    // file before the file is removed.
    QTemporaryFile m_file;
    QPdfDocument m_document;
};

} // namespace

const Provider<std::shared_ptr<SystemPrintDialog>> systemPrintDialogProvider{
    "systemPrintDialog",
    [](Ref&) -> std::shared_ptr<SystemPrintDialog> { return std::make_shared<QtPrintDialog>(); }};

QCoro::Task<> QtPrintDialog::print(QString jobName, PrintDocument document) {
    // The dialog keeps only a raw pointer to the printer, so the coroutine holds it until drawing
    // is over.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    {
        // The inner scope closes the PDF and removes its temporary file before the dialog opens.
        // The first page's size stands for the whole document.
        LoadedPdf loaded(document.pdf);
        printer->setPageSize(QPageSize(loaded.document().pagePointSize(0), QPageSize::Point));
    }
    printer->setPageMargins(QMarginsF());
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Promise<int> answer;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer](int result) mutable { answer.complete(result); });
    // Covers a dialog destroyed without finishing, for instance along with its parent window;
    // otherwise the await would never end. After a normal close both signals fire, so the promise
    // sees a second completion.
    QObject::connect(dialog, &QObject::destroyed,
                     [answer]() mutable { answer.complete(int(QDialog::Rejected)); });
    dialog->open();
    // A cancelled dialog prints nothing and is not a failure.
    if (co_await answer.future() == QDialog::Accepted && document.draw)
        document.draw(*printer);
}

} // namespace verallo
