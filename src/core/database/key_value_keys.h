#pragma once

#include "core/database/setting_key.h"

// The core's own keys of the key-value store. Each feature declares its keys beside its code, as typed keys
// in this same namespace.
namespace verallo::kv {

// When the last complete sync pass ended (local time, ISO 8601).
inline const SettingKey<QString> lastSyncOk{QStringLiteral("last_sync_ok")};

// Offline-cache copies, by cache key: {"at", "data"}.
inline const SettingKeyFamily<QString> cache{QStringLiteral("cache:")};

// The membership map last read for a user, by user id.
inline const SettingKeyFamily<QString> membership{QStringLiteral("membership:")};

// The cue switches while nobody is signed in, and of each user ("_" and the user id follow); on by default.
inline const SettingKey<bool> feedbackHaptics{QStringLiteral("feedback_haptics"), true};
inline const SettingKey<bool> feedbackSound{QStringLiteral("feedback_sound"), true};
inline const SettingKeyFamily<bool> feedbackHapticsOf{QStringLiteral("feedback_haptics_"), true};
inline const SettingKeyFamily<bool> feedbackSoundOf{QStringLiteral("feedback_sound_"), true};

} // namespace verallo::kv
