#pragma once

namespace verallo {

struct AppRegistry;

// Registers the live rate and payment configuration and the cart that starts again for each user.
void registerSaleFeature(AppRegistry& app);

} // namespace verallo
