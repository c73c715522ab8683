/*
 * Defines a single provider that ignores its Ref and yields false.
 */
#include "features/team/data/team_services.h"

namespace verallo {

const Provider<bool> salaryReminderProvider{"salaryReminder", [](Ref&) { return false; }};

} // namespace verallo
