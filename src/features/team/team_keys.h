#pragma once

#include "app/app_keys.h"
#include "core/database/setting_key.h"

namespace verallo::kv {

// The business name an invitation waiting to be redeemed showed (the code is pendingInvite).
inline const SettingKey<QString> pendingInviteName{QStringLiteral("pending_invite_name")};
// A salary reminder already shown: business id, member id and pay date.
inline const SettingKeyFamily<QString> salaryNotified{QStringLiteral("salary_notified:")};

} // namespace verallo::kv
