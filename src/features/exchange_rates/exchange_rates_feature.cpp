/*
 * Makes the live refresh invalidate the current rate, which is then read again from the local
 * database, not downloaded.
 */
#include "features/exchange_rates/exchange_rates_feature.h"

#include "app/root/app_registry.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"

namespace verallo {

void registerExchangeRatesFeature(AppRegistry& app) {
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(currentRateProvider); });
}

} // namespace verallo
