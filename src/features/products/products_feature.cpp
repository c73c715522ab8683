/*
 * Ties four paths to the functions that build their screens. Nothing is built at registration:
 * each function makes its screen when called, with the container it is given then.
 */
#include "features/products/products_feature.h"

#include "app/root/app_registry.h"
#include "features/products/ui/cost_method_screen.h"
#include "features/products/ui/product_form_screen.h"
#include "features/products/ui/products_screen.h"

namespace verallo {

void registerProductsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/productos"), [](ProviderContainer& container, const RouteMatch&) {
        return makeProductsScreen(container);
    });
    app.screens.add(QStringLiteral("/productos/nuevo"), [](ProviderContainer& container, const RouteMatch&) {
        return makeProductFormScreen(container, std::nullopt);
    });
    // The new-product path shares this form, passing no id where this one passes the "id" part of
    // the path.
    app.screens.add(
        QStringLiteral("/productos/:id"), [](ProviderContainer& container, const RouteMatch& match) {
            return makeProductFormScreen(container, match.pathParameters.value(QStringLiteral("id")));
        });
    app.screens.add(QStringLiteral("/mas/costo"), [](ProviderContainer& container, const RouteMatch&) {
        return new CostMethodScreen(container);
    });
}

} // namespace verallo
