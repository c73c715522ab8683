#pragma once

#include "app/app_keys.h"
#include "core/database/setting_key.h"

namespace verallo::kv {

// The address to fill in at the next sign-in; empty when the user chose not to be remembered.
inline const SettingKey<QString> rememberEmail{QStringLiteral("remember_email")};

} // namespace verallo::kv
