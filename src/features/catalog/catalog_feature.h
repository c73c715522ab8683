#pragma once

namespace verallo {

struct AppRegistry;

// Registers the catalogue settings screen ("/mas/catalogo").
void registerCatalogFeature(AppRegistry& app);

} // namespace verallo
