#pragma once

#include "core/state/state.h"

#include <optional>

namespace verallo {

// How many of this user's operations wait to be sent, leaving out those being sent now; none until the
// outbox has been read. The figures fetched again when a sale is made or sent watch it: being equal, a
// change of status alone does not read them again.
extern const Provider<std::optional<int>> waitingOpsCountProvider;

} // namespace verallo
