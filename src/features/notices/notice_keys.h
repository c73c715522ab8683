#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// Notices by user id (items, preferences), by business and user (members), by business (rate).
inline const SettingKeyFamily<QString> avisosItems{QStringLiteral("avisos:items:")};
inline const SettingKeyFamily<QString> avisosPrefs{QStringLiteral("avisos:prefs:")};
inline const SettingKeyFamily<QString> avisosMembers{QStringLiteral("avisos:members:")};
inline const SettingKeyFamily<QString> avisosRate{QStringLiteral("avisos:rate:")};

} // namespace verallo::kv
