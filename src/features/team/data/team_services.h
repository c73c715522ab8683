#pragma once

#include "core/state/state.h"

namespace verallo {

// Keeps the salary reminder checks of the business running while watched.
extern const Provider<bool> salaryReminderProvider;

} // namespace verallo
