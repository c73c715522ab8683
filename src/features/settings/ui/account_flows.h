#pragma once

#include <QCoroTask>

class QWidget;

namespace verallo {

class ProviderContainer;

// "Crear contraseña" for an account that only signs in with Google: the new password twice (kept open with
// its rule while it breaks one), then a Google confirmation that it is the same person, then the password is
// added. The outcome shows as a message over `page` while it is still there; backing out of Google ends it
// silently.
QCoro::Task<> createPasswordFlow(QWidget* page, ProviderContainer& container);

// "Eliminar mi cuenta": two confirmations (the second with the password, or a Google confirmation for an
// account that only signs in with Google), then deleteAccount. Once confirmed, the deletion runs to its end
// even when the page closes meanwhile; its failure shows over the page while it is still there.
QCoro::Task<> deleteAccountFlow(QWidget* page, ProviderContainer& container);

} // namespace verallo
