#pragma once

namespace verallo {

struct AppRegistry;

// Registers the cart that starts again for each user and the receivables screen ("/mas/por-cobrar").
void registerSalesFeature(AppRegistry& app);

} // namespace verallo
