#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace verallo {

class BackendClient;

// Letters and digits of `text`, in capitals.
QString normalizeInviteCode(const QString& text);

// The business name of an invitation code (remote procedure `invite_info`, 15 s); none when the code names
// no business. Failures raise.
QCoro::Task<std::optional<QString>> inviteName(BackendClient& client, QString code);

// The invitation code dialog: a normalised 12-character code, or none when cancelled or malformed (then
// `showMessage` gets "El código debe tener 12 letras y números.").
QCoro::Task<std::optional<QString>> askInviteCode(QWidget* context, std::function<void(QString)> showMessage);

} // namespace verallo
