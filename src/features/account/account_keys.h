#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// By user id: the business set-up in progress, and the tutorials done (a tutorial name may follow).
inline const SettingKeyFamily<QString> setup{QStringLiteral("setup_v1:")};
inline const SettingKeyFamily<QString> tutorialDone{QStringLiteral("tutorial_done:")};
// The store-review prompt: sales counted towards it, and where it stands.
inline const SettingKey<QString> reviewSalesCount{QStringLiteral("review_sales_count")};
inline const SettingKey<QString> reviewState{QStringLiteral("review_state")};

} // namespace verallo::kv
