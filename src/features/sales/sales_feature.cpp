#include "features/sales/sales_feature.h"

#include "app/root/app_registry.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/receivables_screen.h"

namespace verallo {

void registerSalesFeature(AppRegistry& app) {
    app.hooks.userChanged.push_back([](ProviderContainer& container) { container.invalidate(cartProvider); });
    app.screens.add(QStringLiteral("/mas/por-cobrar"), [](ProviderContainer& container, const RouteMatch&) {
        return makeReceivablesScreen(container);
    });
}

} // namespace verallo
