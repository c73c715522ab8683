/*
 * Puts one route among the app's screens; the screen is built from the provider container alone,
 * so the route match is ignored.
 */
#include "features/catalog_design/catalog_design_feature.h"

#include "app/root/app_registry.h"
#include "features/catalog_design/ui/customize_catalog_screen.h"

namespace verallo {

void registerCatalogDesignFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/catalogo/personalizar"),
                    [](ProviderContainer& container, const RouteMatch&) {
                        return buildCustomizeCatalogScreen(container);
                    });
}

} // namespace verallo
