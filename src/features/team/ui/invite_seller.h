#pragma once

#include "core/state/state.h"

#include <QCoroTask>

class QWidget;

namespace verallo {

class SoftDialog;

// The dialog "Invitar vendedor" with its one choice, "Puede aplicar descuentos": closes with that choice (a
// bool) on "Crear invitación", with no value on "Cancelar", Esc or a tap outside.
SoftDialog* openInviteDialog(QWidget* context);

// Asks for the invitation's choice, creates the invitation of the current business and shows it in its sheet
// until the sheet closes. Every failure is shown over the page of `context` as its friendly text; nothing
// is shown once that page has gone.
QCoro::Task<> inviteSeller(QWidget* context, ProviderContainer& container);

} // namespace verallo
