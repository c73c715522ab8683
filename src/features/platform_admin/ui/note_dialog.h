#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// The most a note of the platform's actions holds.
inline constexpr int kAdminNoteLimit = 300;

// The note an administrator gives with an action, which stays in the activity log: a dialog titled `title`
// with the field "Motivo (queda en Actividad)" (up to 3 lines, at most 300 characters) and the buttons
// "Cancelar" and "Confirmar". "Confirmar" closes it with the trimmed note, except that a `required` note
// that is blank keeps it open; "Cancelar", Esc or a tap outside close it with nothing.
SoftDialog* openNoteDialog(QWidget* context, const QString& title, bool required);

// Opens the note dialog and gives the trimmed note (possibly empty when not required), or none when it was
// cancelled.
QCoro::Task<std::optional<QString>> askNote(QWidget* context, QString title, bool required);

} // namespace verallo
