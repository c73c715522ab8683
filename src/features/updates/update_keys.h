#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// A staged update waiting for the next start, and the builds the user put off, by build.
inline const SettingKey<QString> updatePending{QStringLiteral("update_pending")};
inline const SettingKeyFamily<QString> updateSnooze{QStringLiteral("update_snooze:")};

} // namespace verallo::kv
