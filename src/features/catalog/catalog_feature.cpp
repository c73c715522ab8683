/*
 * Ties each of two addresses to the function that builds its page; a builder receives only the
 * provider container, as the route match is ignored, so neither page takes parameters from its
 * address.
 */
#include "features/catalog/catalog_feature.h"

#include "app/root/app_registry.h"
#include "features/catalog/ui/catalog_screen.h"
#include "features/catalog/ui/delivery_screen.h"

namespace verallo {

void registerCatalogFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/catalogo"), [](ProviderContainer& container, const RouteMatch&) {
        return buildCatalogScreen(container);
    });
    app.screens.add(
        QStringLiteral("/mas/catalogo/entrega"),
        [](ProviderContainer& container, const RouteMatch&) { return buildDeliveryScreen(container); });
}

} // namespace verallo
