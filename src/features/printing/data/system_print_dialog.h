#pragma once

#include "core/state/state.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace verallo {

// The operating system's print dialog: the user picks a printer, or saving as a file, and the document goes
// there.
class SystemPrintDialog {
public:
    virtual ~SystemPrintDialog() = default;
    // Prints the pages of `pdf` as the job `jobName` wherever the user chooses. Completes when the pages are
    // handed over or the user cancels; raises when they cannot be printed.
    virtual QCoro::Task<> print(QString jobName, QByteArray pdf) = 0;
};

// The dialog of this platform; tests put a recording one in its place.
extern const Provider<std::shared_ptr<SystemPrintDialog>> systemPrintDialogProvider;

} // namespace verallo
