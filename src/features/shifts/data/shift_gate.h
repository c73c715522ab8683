#pragma once

#include "core/state/state.h"

namespace verallo {

// Whether the business requires sellers to open a cash shift before selling: its "settings"."require_shift"
// is the JSON true (read within 6 s and stored under "require_shift:<business>"); when the server cannot
// tell, the stored "1", else false. False without a membership. It lives as long as the container and reads
// again when the membership or the database changes and when invalidated (at each return to the foreground
// and after the setting is switched).
extern const FutureProvider<bool> requireShiftProvider;

// Selling is blocked for this user until a cash shift is opened: a member who is not an administrator, of a
// business that requires an open shift, whose open shift is known to be none. False while the membership,
// the requirement or the open shift is still loading or failed: the gate only closes when it is sure.
extern const Provider<bool> shiftGateProvider;

} // namespace verallo
