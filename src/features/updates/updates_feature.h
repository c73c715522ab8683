#pragma once

namespace verallo {

struct AppRegistry;

// Registers the report of a finished update and the offer of a newer one after the shell's first frame.
void registerUpdatesFeature(AppRegistry& app);

} // namespace verallo
