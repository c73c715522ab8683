#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// Every product's price tiers: {product id: [[min, price], ...]} (read with parseTiers).
inline const SettingKey<QString> tiers{QStringLiteral("tiers:v1")};
// When the product mirror was last refreshed (local time).
inline const SettingKey<QString> productsRefreshedAt{QStringLiteral("products_refreshed_at")};
// Written with it: the outbox operations whose answers were stored in that refresh's starting second (or
// later) before it asked the server, so its stock already has them.
inline const SettingKey<QStringList> productsRefreshedOps{QStringLiteral("products_refreshed_ops")};
// By business id: the newest "updated_at" mirrored (UTC), and when the last full refresh started (local).
inline const SettingKeyFamily<QString> productsSince{QStringLiteral("products_since:")};
inline const SettingKeyFamily<QString> productsFullAt{QStringLiteral("products_full_at:")};
// By business id: the offline copy of the categories, and the cost method.
inline const SettingKeyFamily<QString> categories{QStringLiteral("categories:")};
inline const SettingKeyFamily<QString> costMethod{QStringLiteral("cost_method:")};

} // namespace verallo::kv
