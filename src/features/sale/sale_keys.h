#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The cart kept across restarts.
inline const SettingKey<QString> cart{QStringLiteral("cart:v1")};
// Favourite products, by business id; sale tips already shown, by user id.
inline const SettingKeyFamily<QString> favProducts{QStringLiteral("fav_products:")};
inline const SettingKeyFamily<QString> saleTipsDone{QStringLiteral("sale_tips_done:")};

} // namespace verallo::kv
