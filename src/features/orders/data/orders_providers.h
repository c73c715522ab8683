#pragma once

#include "core/state/state.h"

namespace verallo {

// How many catalogue orders wait for the administrator's confirmation: read from the server while something
// watches it, and dropped when nothing does. 0 for a seller, without a membership and on any failure.
extern const FutureProvider<int> pendingOrdersCountProvider;

} // namespace verallo
