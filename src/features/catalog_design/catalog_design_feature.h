#pragma once

namespace verallo {

struct AppRegistry;

// Registers the catalogue's design editor ("/mas/catalogo/personalizar").
void registerCatalogDesignFeature(AppRegistry& app);

} // namespace verallo
