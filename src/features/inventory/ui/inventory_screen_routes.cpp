/*
 * Binds three stock paths to factories, each of which creates a new page from the container and
 * the route match. A factory takes from the match just what its page needs: an optional query
 * parameter, a path segment, or nothing at all.
 */
#include "features/inventory/ui/inventory_screen_routes.h"

#include "app/root/app_registry.h"
#include "features/inventory/ui/inventory_screen.h"
#include "features/inventory/ui/product_inventory_screen.h"
#include "features/inventory/ui/waste_report_screen.h"

namespace verallo {

void registerInventoryScreens(AppRegistry& app) {
    app.screens.add(QStringLiteral("/inventario"), [](ProviderContainer& container, const RouteMatch& match) {
        // An absent f becomes nullopt, while an f that is present but empty is passed on as an
        // empty string.
        const auto filter = match.queryParameters.constFind(QStringLiteral("f"));
        return new InventoryScreen(container, filter == match.queryParameters.constEnd()
                                                  ? std::nullopt
                                                  : std::optional<QString>(*filter));
    });
    app.screens.add(
        QStringLiteral("/inventario/:id"), [](ProviderContainer& container, const RouteMatch& match) {
            return new ProductInventoryScreen(container, match.pathParameters.value(QStringLiteral("id")));
        });
    app.screens.add(QStringLiteral("/mas/mermas"), [](ProviderContainer& container, const RouteMatch&) {
        return new WasteReportScreen(container);
    });
}

} // namespace verallo
