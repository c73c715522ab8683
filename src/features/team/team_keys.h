#pragma once

#include "app/app_keys.h"
#include "core/database/setting_key.h"

namespace verallo::kv {

// The business name an invitation waiting to be redeemed showed (the code is pendingInvite).
inline const SettingKey<QString> pendingInviteName{QStringLiteral("pending_invite_name")};
// Whether the business requires an open shift to sell, by business id.
inline const SettingKeyFamily<QString> requireShift{QStringLiteral("require_shift:")};
// A salary reminder already shown: business id, member id and pay date.
inline const SettingKeyFamily<QString> salaryNotified{QStringLiteral("salary_notified:")};

} // namespace verallo::kv
