#pragma once

namespace verallo {

struct AppRegistry;

// Registers the inventory screens (stock overview, receiving, counting) and their hooks.
void registerInventoryFeature(AppRegistry& app);

} // namespace verallo
