#include "features/exchange_rates/exchange_rates_feature.h"

#include "app/root/app_registry.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/ui/rate_screen.h"

namespace verallo {

void registerExchangeRatesFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/tasa"), [](ProviderContainer& container, const RouteMatch&) {
        return buildRateScreen(container);
    });
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(currentRateProvider); });
}

} // namespace verallo
