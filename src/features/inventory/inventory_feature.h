#pragma once

namespace verallo {

struct AppRegistry;

// The inventory's screens and hooks.
void registerInventoryFeature(AppRegistry& app);

} // namespace verallo
