#pragma once

namespace verallo {

struct AppRegistry;

// Registers the live figures of the dashboard and of today's summary.
void registerDashboardFeature(AppRegistry& app);

} // namespace verallo
