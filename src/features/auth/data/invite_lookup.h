#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace verallo {

class BackendClient;

// The business name of an invitation code (remote procedure `invite_info`, 15 s); none when the code names
// no business. Failures raise.
QCoro::Task<std::optional<QString>> inviteName(BackendClient& client, QString code);

} // namespace verallo
