#pragma once

#include "core/state/state.h"

namespace verallo {

// Raises notices from realtime events, data changes and a periodic check while watched.
extern const Provider<bool> alertWatcherProvider;

} // namespace verallo
