#pragma once

namespace verallo {

struct AppRegistry;

// Registers the products list ("/productos") and the product form ("/productos/nuevo", "/productos/:id").
void registerProductsFeature(AppRegistry& app);

} // namespace verallo
