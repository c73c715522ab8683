/*
 * Hooks the sale providers into the app's shared events: live refreshes, a change of user and the
 * keep-alive pass.
 */
#include "features/sale/sale_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/sale/sale_services.h"

namespace verallo {

void registerSaleFeature(AppRegistry& app) {
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(currentRateProvider); });
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(paymentConfigProvider); });
    // cartProvider reads the user id without watching it, so a new user must invalidate it here.
    app.hooks.userChanged.push_back([](ProviderContainer& container) { container.invalidate(cartProvider); });
    app.hooks.keepAlive.push_back([](ProviderWatcher& watch) {
        // The callback is empty because listening alone is what is wanted.
        watch.listen(paymentConfigProvider, [](const AsyncValue<PaymentConfig>&) {});
    });
}

} // namespace verallo
