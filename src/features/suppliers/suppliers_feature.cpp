/*
 * Registers the supplier list and the page of one supplier as routes, each with a function that
 * builds its screen when given the container and the match.
 */
#include "features/suppliers/suppliers_feature.h"

#include "app/root/app_registry.h"
#include "features/suppliers/ui/supplier_detail_screen.h"
#include "features/suppliers/ui/suppliers_screen.h"

namespace verallo {

void registerSuppliersFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/proveedores"), [](ProviderContainer& container, const RouteMatch&) {
        return makeSuppliersScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/proveedores/:id"),
                    [](ProviderContainer& container, const RouteMatch& match) {
                        // The name asked for has to equal the ":id" placeholder in the path.
                        return makeSupplierDetailScreen(container, match.param(QStringLiteral("id")));
                    });
}

} // namespace verallo
