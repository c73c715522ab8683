/*
 * Fills the route table with pairs of a path and a function that makes its screen. No screen is
 * built during registration; each function makes a new one when it is called, and the pages of a
 * single person take the id from the matched path.
 */
#include "features/parties/parties_feature.h"

#include "app/root/app_registry.h"
#include "features/parties/ui/customer_detail_screen.h"
#include "features/parties/ui/customers_screen.h"
#include "features/parties/ui/receivables_screen.h"
#include "features/parties/ui/supplier_detail_screen.h"
#include "features/parties/ui/suppliers_screen.h"

namespace verallo {

void registerPartiesFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/clientes"), [](ProviderContainer& container, const RouteMatch&) {
        return makeCustomersScreen(container);
    });
    // The name asked of the match has to be the one after the colon: for "/mas/clientes/42", "id"
    // gives "42".
    app.screens.add(QStringLiteral("/mas/clientes/:id"),
                    [](ProviderContainer& container, const RouteMatch& match) {
                        return makeCustomerDetailScreen(container, match.param(QStringLiteral("id")));
                    });
    app.screens.add(QStringLiteral("/mas/por-cobrar"), [](ProviderContainer& container, const RouteMatch&) {
        return makeReceivablesScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/proveedores"), [](ProviderContainer& container, const RouteMatch&) {
        return makeSuppliersScreen(container);
    });
    // The id goes on to the screen just as the match gives it.
    app.screens.add(QStringLiteral("/mas/proveedores/:id"),
                    [](ProviderContainer& container, const RouteMatch& match) {
                        return makeSupplierDetailScreen(container, match.param(QStringLiteral("id")));
                    });
}

} // namespace verallo
