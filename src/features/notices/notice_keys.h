#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The notices of a user and their preferences, by user id.
inline const SettingKeyFamily<QString> avisosItems{QStringLiteral("avisos:items:")};
inline const SettingKeyFamily<QString> avisosPrefs{QStringLiteral("avisos:prefs:")};

} // namespace verallo::kv
