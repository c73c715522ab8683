#pragma once

namespace verallo {

struct AppRegistry;

// Keeps the alert watcher running for the whole run.
void registerAlertsFeature(AppRegistry& app);

} // namespace verallo
