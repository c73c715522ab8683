/*
 * Ties the goods-receiving path to a factory, so the screen is built when the route is opened, not
 * at registration.
 */
#include "features/inventory/receive_feature.h"

#include "app/root/app_registry.h"
#include "features/inventory/ui/receive_goods_screen.h"

namespace verallo {

void registerReceiveFeature(AppRegistry& app) {
    app.screens.add(
        QStringLiteral("/inventario/recibir"),
        [](ProviderContainer& container, const RouteMatch&) { return makeReceiveGoodsScreen(container); });
}

} // namespace verallo
