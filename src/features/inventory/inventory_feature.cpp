/*
 * Gathers the inventory's registrations in one call, handing the same registry to the list's
 * screens, goods receiving and the stock count.
 */
#include "features/inventory/inventory_feature.h"

#include "features/inventory/receive_feature.h"
#include "features/inventory/stock_count_feature.h"
#include "features/inventory/ui/inventory_screen_routes.h"

namespace verallo {

void registerInventoryFeature(AppRegistry& app) {
    registerInventoryScreens(app);
    registerReceiveFeature(app);
    registerStockCountScreens(app);
}

} // namespace verallo
