#include "features/inventory/inventory_feature.h"

#include "features/inventory/ui/inventory_screen_routes.h"

namespace verallo {

void registerInventoryFeature(AppRegistry& app) {
    registerInventoryScreens(app);
}

} // namespace verallo
