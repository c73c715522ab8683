#pragma once

#include "core/state/state.h"

#include <QString>

#include <optional>

namespace verallo {

// The id of the current user's open cash shift in the current business as this device keeps it (the copy
// under "shift:<business>:<user>"), or none: no membership, no user, no copy or one that does not read.
extern const FutureProvider<std::optional<QString>> shiftProvider;

// Selling is blocked for this user until a cash shift is opened: a member who is not an administrator, of a
// business that requires an open shift, with no shift open. False while the membership, the requirement or
// the open shift is still loading or failed: the gate only closes when it is sure.
extern const Provider<bool> shiftGateProvider;

} // namespace verallo
