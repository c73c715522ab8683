#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// Favourite products, by business id; sale tips already shown, by user id. (The kept cart is CartDraftKey.)
inline const SettingKeyFamily<QString> favProducts{QStringLiteral("fav_products:")};
inline const SettingKeyFamily<QString> saleTipsDone{QStringLiteral("sale_tips_done:")};

} // namespace verallo::kv
