#pragma once

#include "core/database/setting_key.h"

// The keys of the app layer.
namespace verallo::kv {

// "light", "dark" or "system".
inline const SettingKey<QString> themeMode{QStringLiteral("theme_mode")};
// The root settles the session and the invitation by these; the sign-in and team screens write them.
// "0" when the session must end with the program; kept as the screens wrote it.
inline const SettingKey<QString> rememberSession{QStringLiteral("remember_session")};
// An invitation code waiting to be redeemed after sign-in; empty: none.
inline const SettingKey<QString> pendingInvite{QStringLiteral("pending_invite")};
// A screen introduction the user closed, by screen id.
inline const SettingKeyFamily<QString> introHidden{QStringLiteral("intro_hidden:")};

} // namespace verallo::kv
