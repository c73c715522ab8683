#pragma once

#include "core/database/setting_key.h"

namespace verallo::kv {

// The chosen receipt printer and how it prints.
inline const SettingKey<QString> printerKind{QStringLiteral("printer.kind")};
inline const SettingKey<QString> printerMac{QStringLiteral("printer.mac")};
inline const SettingKey<QString> printerName{QStringLiteral("printer.name")};
inline const SettingKey<QString> printerPaper{QStringLiteral("printer.paper")};
inline const SettingKey<QString> printerAuto{QStringLiteral("printer.auto")};

} // namespace verallo::kv
