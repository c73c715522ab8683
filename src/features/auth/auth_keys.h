#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The address to fill in at the next sign-in; empty when the user chose not to be remembered.
inline const SettingKey<QString> rememberEmail{QStringLiteral("remember_email")};
// "0" when the session must end with the program; kept as the screens wrote it.
inline const SettingKey<QString> rememberSession{QStringLiteral("remember_session")};

} // namespace verallo::kv
