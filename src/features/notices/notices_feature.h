#pragma once

namespace verallo {

struct AppRegistry;

// Registers the alert watcher.
void registerNoticesFeature(AppRegistry& app);

} // namespace verallo
