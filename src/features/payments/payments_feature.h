#pragma once

namespace verallo {

struct AppRegistry;

// Registers the payments screen ("/mas/monedas") and the payment configuration, read again with the live
// figures and kept for the whole run.
void registerPaymentsFeature(AppRegistry& app);

} // namespace verallo
