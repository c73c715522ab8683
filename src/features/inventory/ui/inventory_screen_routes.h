#pragma once

namespace verallo {

struct AppRegistry;

// The screens of the stock overview: "/inventario", "/inventario/:id" and "/mas/mermas".
void registerInventoryScreens(AppRegistry& app);

} // namespace verallo
