#pragma once

namespace verallo {

struct AppRegistry;

// The inventory screens: receiving goods, the inventory list and the stock count.
void registerInventoryFeature(AppRegistry& app);

} // namespace verallo
