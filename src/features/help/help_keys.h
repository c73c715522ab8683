#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The last "what's new" version the user was shown, by user id ("anon" while nobody is signed in).
inline const SettingKeyFamily<QString> whatsNewSeen{QStringLiteral("whats_new_seen:")};

} // namespace verallo::kv
