#include "features/inventory/inventory_feature.h"

#include "features/inventory/receive_feature.h"
#include "features/inventory/stock_count_feature.h"

namespace verallo {

void registerInventoryFeature(AppRegistry& app) {
    registerReceiveFeature(app);
    registerStockCountScreens(app);
}

} // namespace verallo
