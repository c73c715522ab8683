#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// By user id: "basic" or "full", and the first-run choice made.
inline const SettingKeyFamily<QString> uiMode{QStringLiteral("ui_mode:")};
inline const SettingKeyFamily<QString> firstRunDone{QStringLiteral("first_run_done:")};
// The text scale and the high-contrast switch, kept as the screen writes them.
inline const SettingKey<QString> a11yTextScale{QStringLiteral("a11y_text_scale")};
inline const SettingKey<QString> a11yHighContrast{QStringLiteral("a11y_high_contrast")};

} // namespace verallo::kv
