#include "features/sales/sales_feature.h"

#include "app/root/app_registry.h"
#include "features/sales/data/sales_providers.h"

namespace verallo {

void registerSalesFeature(AppRegistry& app) {
    app.hooks.userChanged.push_back([](ProviderContainer& container) { container.invalidate(cartProvider); });
}

} // namespace verallo
