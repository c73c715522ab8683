#pragma once

namespace verallo {

struct AppRegistry;

// Registers the new-sale screen ("/venta"), the cart that starts again for each user and the sale history's
// screens.
void registerSalesFeature(AppRegistry& app);

} // namespace verallo
