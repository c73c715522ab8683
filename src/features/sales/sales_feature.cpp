/*
 * Ties the sales screens to the app registry: location patterns map to functions that build a
 * screen from the provider container, and a change of user invalidates the cart provider.
 */
#include "features/sales/sales_feature.h"

#include "app/root/app_registry.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/history_screen.h"
#include "features/sales/ui/new_sale_screen.h"

namespace verallo {

void registerSalesFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/venta"), [](ProviderContainer& container, const RouteMatch&) {
        return makeNewSaleScreen(container);
    });
    app.hooks.userChanged.push_back([](ProviderContainer& container) { container.invalidate(cartProvider); });
    // Both patterns open the same history screen.
    for (const char* pattern : {"/ventas", "/mas/historial"})
        app.screens.add(QLatin1String(pattern), [](ProviderContainer& container, const RouteMatch&) {
            return makeHistoryScreen(container);
        });
}

} // namespace verallo
