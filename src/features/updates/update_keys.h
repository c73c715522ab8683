#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The build of a package handed to the installer (empty once it runs), and the builds the user put off, by
// build (the local time of "Más tarde").
inline const SettingKey<QString> updatePending{QStringLiteral("update_pending")};
inline const SettingKeyFamily<QString> updateSnooze{QStringLiteral("update_snooze:")};
// The build that ran last on this device: an update that did not go through the installer (the Windows swap,
// a system package) is still told once.
inline const SettingKey<QString> lastBuildRun{QStringLiteral("update_last_build")};

} // namespace verallo::kv
