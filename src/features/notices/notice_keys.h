#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The notices of a user and their preferences, by user id.
inline const SettingKeyFamily<QString> avisosItems{QStringLiteral("avisos:items:")};
inline const SettingKeyFamily<QString> avisosPrefs{QStringLiteral("avisos:prefs:")};
// The last "what's new" seen, by user id ("anon" while nobody is signed in).
inline const SettingKeyFamily<QString> whatsNewSeen{QStringLiteral("whats_new_seen:")};

} // namespace verallo::kv
