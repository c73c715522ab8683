#pragma once

namespace verallo {

struct AppRegistry;

// Registers the notices screen.
void registerNoticesFeature(AppRegistry& app);

} // namespace verallo
