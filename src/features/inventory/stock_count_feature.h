#pragma once

namespace verallo {

struct AppRegistry;

// The stock count's screen ("/inventario/conteo").
void registerStockCountScreens(AppRegistry& app);

} // namespace verallo
