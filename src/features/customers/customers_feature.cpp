/*
 * Ties two routes to the functions that build their screens, each handed the provider container.
 */
#include "features/customers/customers_feature.h"

#include "app/root/app_registry.h"
#include "features/customers/ui/customer_detail_screen.h"
#include "features/customers/ui/customers_screen.h"

namespace verallo {

void registerCustomersFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/clientes"), [](ProviderContainer& container, const RouteMatch&) {
        return makeCustomersScreen(container);
    });
    // `:id` is the path part that `match.param` reads back and passes on as the customer's id.
    app.screens.add(QStringLiteral("/mas/clientes/:id"),
                    [](ProviderContainer& container, const RouteMatch& match) {
                        return makeCustomerDetailScreen(container, match.param(QStringLiteral("id")));
                    });
}

} // namespace verallo
