#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace verallo {

class ProviderContainer;

// "Cerrar negocio": for an administrator of the current business only (anybody else gets nothing). A first
// dialog says what goes (and how many operations not yet sent are lost with it), a second one asks for the
// business's name, and its button stays disabled until the name typed matches (trimmed, in any case). Then
// the business is closed (closeBusiness) and the outcome shown over `page` while it is still there.
QCoro::Task<> closeBusinessFlow(QWidget* page, ProviderContainer& container);

// The texts of the first dialog: its title and, with `unsent` above 0, the warning in the danger colour.
QString closeBusinessTitle(const QString& businessName);
QString unsentOperationsWarning(int unsent);

} // namespace verallo
