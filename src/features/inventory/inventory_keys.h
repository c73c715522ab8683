#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// Unfinished goods receptions and stock counts, by business id.
inline const SettingKeyFamily<QString> receiveGoodsDraft{QStringLiteral("receive_goods_draft:")};
inline const SettingKeyFamily<QString> stockCountDraft{QStringLiteral("stock_count_draft:")};

} // namespace verallo::kv
