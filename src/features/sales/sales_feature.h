#pragma once

namespace verallo {

struct AppRegistry;

// Registers the new-sale screen ("/venta") and the cart that starts again for each user.
void registerSalesFeature(AppRegistry& app);

} // namespace verallo
