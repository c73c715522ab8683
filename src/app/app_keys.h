#pragma once

#include "core/database/setting_key.h"

// The keys of the app layer.
namespace verallo::kv {

// "light", "dark" or "system".
inline const SettingKey<QString> themeMode{QStringLiteral("theme_mode")};
// A screen introduction the user closed, by screen id.
inline const SettingKeyFamily<QString> introHidden{QStringLiteral("intro_hidden:")};

} // namespace verallo::kv
