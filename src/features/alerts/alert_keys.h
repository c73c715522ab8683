#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The alert watcher's memory: the dollar rate last taken as the reference, by business (decimal text), and
// the other active members at the last team check, by business and user (a sorted JSON array of ids).
inline const SettingKeyFamily<QString> avisosRate{QStringLiteral("avisos:rate:")};
inline const SettingKeyFamily<QString> avisosMembers{QStringLiteral("avisos:members:")};

} // namespace verallo::kv
