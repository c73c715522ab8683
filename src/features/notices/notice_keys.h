#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// Notices by user id (items, preferences), by business and user (members), by business (rate).
inline const SettingKeyFamily<QString> avisosItems{QStringLiteral("avisos:items:")};
inline const SettingKeyFamily<QString> avisosPrefs{QStringLiteral("avisos:prefs:")};
inline const SettingKeyFamily<QString> avisosMembers{QStringLiteral("avisos:members:")};
inline const SettingKeyFamily<QString> avisosRate{QStringLiteral("avisos:rate:")};
// The last "what's new" seen, by user id ("anon" while nobody is signed in).
inline const SettingKeyFamily<QString> whatsNewSeen{QStringLiteral("whats_new_seen:")};

} // namespace verallo::kv
