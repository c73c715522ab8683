#include "features/inventory/inventory_feature.h"

#include "features/inventory/stock_count_feature.h"

namespace verallo {

void registerInventoryFeature(AppRegistry& app) {
    registerStockCountScreens(app);
}

} // namespace verallo
