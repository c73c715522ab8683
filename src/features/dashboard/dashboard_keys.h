#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The first-steps card, for the whole device (not per business or user): hidden by the user ("1"), and its
// invitation step ticked ("1") or unticked ("0").
inline const SettingKey<bool> firstStepsHidden{QStringLiteral("first_steps:hidden")};
inline const SettingKey<bool> firstStepsInvite{QStringLiteral("first_steps:invite")};

} // namespace verallo::kv
