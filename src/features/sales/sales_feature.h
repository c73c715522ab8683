#pragma once

namespace verallo {

struct AppRegistry;

// Registers the new-sale screen ("/venta"), the cart that starts again for each user, the sale history's
// screens and the receivables ("/mas/por-cobrar").
void registerSalesFeature(AppRegistry& app);

} // namespace verallo
