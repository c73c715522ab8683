#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The open shift of a user in a business, by business id and user id: the JSON of ShiftInfo, or the empty
// text when there is none (emptied, never deleted).
inline const SettingKeyFamily<QString> shift{QStringLiteral("shift:")};
// Whether the business requires an open shift to sell, by business id: "1" on, "0" off.
inline const SettingKeyFamily<bool> requireShift{QStringLiteral("require_shift:")};

} // namespace verallo::kv
