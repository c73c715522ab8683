#pragma once

namespace verallo {

struct AppRegistry;

// Registers the home dashboard ("/inicio") and the live figures it refreshes with the root.
void registerDashboardFeature(AppRegistry& app);

} // namespace verallo
