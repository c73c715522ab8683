#pragma once

#include "features/team/data/invite_codes.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// The dialog "Código de invitación": one field "Código" that types in capitals, "Cancelar" and "Continuar".
// It closes with the normalised text of the field (a QString) on "Continuar" or Enter, with no value on
// "Cancelar", Esc or a tap outside.
SoftDialog* openInviteCodeDialog(QWidget* context);

// Asks for an invitation code over the page of `context`: the normalised code of twelve letters and digits,
// or none. A code of another shape is refused with "El código debe tener 12 letras y números.".
QCoro::Task<std::optional<QString>> askInviteCode(QWidget* context);

} // namespace verallo
