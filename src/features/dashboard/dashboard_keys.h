#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The first-steps card: hidden by the user, and its invitation step done.
inline const SettingKey<QString> firstStepsHidden{QStringLiteral("first_steps:hidden")};
inline const SettingKey<QString> firstStepsInvite{QStringLiteral("first_steps:invite")};

} // namespace verallo::kv
