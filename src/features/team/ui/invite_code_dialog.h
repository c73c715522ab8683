#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// `text` with everything but letters and digits removed, in capitals.
QString normalizeInviteCode(const QString& text);

// The dialog "Código de invitación"; it closes with the normalised code of twelve letters and digits (a
// QString), or with no value on "Cancelar", a tap outside or a code of another length, which it reports in
// a message first.
SoftDialog* openInviteCodeDialog(QWidget* context);

// Asks for an invitation code over the page of `context`: the normalised code, or none.
QCoro::Task<std::optional<QString>> askInviteCode(QWidget* context);

} // namespace verallo
