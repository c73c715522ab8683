#pragma once

namespace verallo {

struct AppRegistry;

// The shift screen ("/mas/turno") and what the root does for shifts: the shift rule is read again at each
// return to the foreground.
void registerShiftsFeature(AppRegistry& app);

} // namespace verallo
