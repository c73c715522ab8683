#pragma once

namespace verallo {

struct AppRegistry;

// Registers the exchange-rate screen ("/mas/tasa") and the current rate, read again with the live figures.
void registerExchangeRatesFeature(AppRegistry& app);

} // namespace verallo
