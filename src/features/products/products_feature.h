#pragma once

namespace verallo {

struct AppRegistry;

// Registers the products list ("/productos").
void registerProductsFeature(AppRegistry& app);

} // namespace verallo
