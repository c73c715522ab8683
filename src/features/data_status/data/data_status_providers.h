#pragma once

#include "core/state/state.h"

#include <QDateTime>

#include <optional>

namespace verallo {

// When the sync service last finished a whole pass with the server reachable ("last_sync_ok"); none when
// it never did or the stored text does not read as a time. Follows every write of the key; disposed when
// nothing shows it.
extern const StreamProvider<std::optional<QDateTime>> lastSyncProvider;

} // namespace verallo
