#pragma once

namespace verallo {

struct AppRegistry;

// Registers the notices screen, and the tutorial route and the guided tour of the first run.
void registerNoticesFeature(AppRegistry& app);

} // namespace verallo
