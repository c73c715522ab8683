#include "features/products/products_feature.h"

#include "app/root/app_registry.h"
#include "features/products/ui/products_screen.h"

namespace verallo {

void registerProductsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/productos"), [](ProviderContainer& container, const RouteMatch&) {
        return makeProductsScreen(container);
    });
}

} // namespace verallo
