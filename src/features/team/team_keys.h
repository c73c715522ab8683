#pragma once

#include "app/app_keys.h"
#include "core/database/setting_key.h"

namespace verallo::kv {

// The trimmed name the seller typed on the join screen before signing in, sent with the kept code
// (pendingInvite) when it is redeemed; empty for none.
inline const SettingKey<QString> pendingInviteName{QStringLiteral("pending_invite_name")};
// A salary reminder already shown: business id, member id and pay date.
inline const SettingKeyFamily<QString> salaryNotified{QStringLiteral("salary_notified:")};

} // namespace verallo::kv
