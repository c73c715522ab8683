#pragma once

namespace verallo {

struct AppRegistry;

// Registers the platform-administrator check and the keys of the tutorial and the setup flow.
void registerAccountFeature(AppRegistry& app);

} // namespace verallo
