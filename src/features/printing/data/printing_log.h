#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

namespace verallo {

// Printing failures the user was already told about, and those of work nobody waits for.
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)

// Runs `task` to its end with nobody waiting; a failure is logged as a failure of `what`.
void startLogged(QCoro::Task<> task, QString what);

} // namespace verallo
