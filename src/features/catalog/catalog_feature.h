#pragma once

namespace verallo {

struct AppRegistry;

// Registers the catalogue settings screen ("/mas/catalogo") and its delivery screen
// ("/mas/catalogo/entrega").
void registerCatalogFeature(AppRegistry& app);

} // namespace verallo
