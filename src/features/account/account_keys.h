#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// By user id: the business set-up in progress, and the tutorials done (a tutorial name may follow).
inline const SettingKeyFamily<QString> setup{QStringLiteral("setup_v1:")};
inline const SettingKeyFamily<QString> tutorialDone{QStringLiteral("tutorial_done:")};
// Where the store-review prompt stands (its sales count is ReviewPrompt's).
inline const SettingKey<QString> reviewState{QStringLiteral("review_state")};

} // namespace verallo::kv
