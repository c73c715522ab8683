#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// An invitation code waiting to be redeemed after sign-in, and the business name it showed; empty: none.
inline const SettingKey<QString> pendingInvite{QStringLiteral("pending_invite")};
inline const SettingKey<QString> pendingInviteName{QStringLiteral("pending_invite_name")};
// Whether the business requires an open shift to sell, by business id.
inline const SettingKeyFamily<QString> requireShift{QStringLiteral("require_shift:")};
// A salary reminder already shown: business id, member id and pay date.
inline const SettingKeyFamily<QString> salaryNotified{QStringLiteral("salary_notified:")};

} // namespace verallo::kv
