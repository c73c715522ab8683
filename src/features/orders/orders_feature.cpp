/*
 * Ties one route path to a builder that makes a new orders screen from the container passed in.
 */
#include "features/orders/orders_feature.h"

#include "app/root/app_registry.h"
#include "features/orders/ui/orders_screen.h"

namespace verallo {

void registerOrdersFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/pedidos"), [](ProviderContainer& container, const RouteMatch&) {
        return buildOrdersScreen(container);
    });
}

} // namespace verallo
