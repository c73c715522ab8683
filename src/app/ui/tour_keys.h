#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// By user id: the guided tour seen, and the build it was seen on.
inline const SettingKeyFamily<QString> tourSeen{QStringLiteral("tour_seen:")};
inline const SettingKeyFamily<QString> tourBuild{QStringLiteral("tour_build:")};

} // namespace verallo::kv
