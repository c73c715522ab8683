#pragma once

namespace verallo {

struct AppRegistry;

// Registers the suppliers screen and the page of one supplier.
void registerSuppliersFeature(AppRegistry& app);

} // namespace verallo
