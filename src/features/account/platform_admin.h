#pragma once

#include "core/state/state.h"

#include <QString>

namespace verallo {

// Whether the signed-in user runs the platform. Only hides or shows the administration screens: the server
// refuses the administration procedures to anybody else. False on any failure and without a user.
extern const FutureProvider<bool> isPlatformAdminProvider;

} // namespace verallo
