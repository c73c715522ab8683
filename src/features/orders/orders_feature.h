#pragma once

namespace verallo {

struct AppRegistry;

// Registers the catalogue orders screen ("/mas/pedidos").
void registerOrdersFeature(AppRegistry& app);

} // namespace verallo
