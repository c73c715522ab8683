#pragma once

#include "core/state/state.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;

namespace verallo {

// What goes to the print dialog: the document as a PDF (its first page gives the sheet's size) and the same
// pages drawn afresh on the printer the user picks, so that they reach it (or the PDF file printed to) as
// text rather than as pictures of it.
struct PrintDocument {
    QByteArray pdf;
    std::function<void(QPagedPaintDevice&)> draw;
};

// The operating system's print dialog: the user picks a printer, or saving as a file, and the document goes
// there.
class SystemPrintDialog {
public:
    virtual ~SystemPrintDialog() = default;
    // Prints `document` as the job `jobName` wherever the user chooses. Completes when the pages are handed
    // over or the user cancels; raises when they cannot be printed.
    virtual QCoro::Task<> print(QString jobName, PrintDocument document) = 0;
};

// The dialog of this platform; tests put a recording one in its place.
extern const Provider<std::shared_ptr<SystemPrintDialog>> systemPrintDialogProvider;

} // namespace verallo
