#pragma once

namespace verallo {

struct AppRegistry;

// The goods-receiving screen, "/inventario/recibir".
void registerReceiveFeature(AppRegistry& app);

} // namespace verallo
