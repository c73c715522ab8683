#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// Whether the cached rate is stale by the server's word; false until a refresh says.
inline const SettingKey<bool> rateStale{QStringLiteral("rate_stale"), false};

} // namespace verallo::kv
