#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The open shift of a user in a business: business id and user id.
inline const SettingKeyFamily<QString> shift{QStringLiteral("shift:")};

} // namespace verallo::kv
