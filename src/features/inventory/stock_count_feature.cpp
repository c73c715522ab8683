/*
 * Ties the stock count's path to a factory that needs just the provider container; the route match
 * is not used.
 */
#include "features/inventory/stock_count_feature.h"

#include "app/root/app_registry.h"
#include "features/inventory/ui/stock_count_screen.h"

namespace verallo {

void registerStockCountScreens(AppRegistry& app) {
    app.screens.add(
        QStringLiteral("/inventario/conteo"),
        [](ProviderContainer& container, const RouteMatch&) { return makeStockCountScreen(container); });
}

} // namespace verallo
