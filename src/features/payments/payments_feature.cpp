/*
 * Plugs the payments feature into the app registry: two screens by route, and two hooks that keep
 * the payment set-up current and alive.
 */
#include "features/payments/payments_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/ui/payments_screen.h"
#include "features/payments/ui/rate_screen.h"

namespace verallo {

void registerPaymentsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/monedas"), [](ProviderContainer& container, const RouteMatch&) {
        return buildPaymentsScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/tasa"), [](ProviderContainer& container, const RouteMatch&) {
        return buildRateScreen(container);
    });
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(paymentConfigProvider); });
    // The callback is empty on purpose: the subscription itself keeps the provider in use, so the
    // set-up is held even while no screen watches it.
    app.hooks.keepAlive.push_back([](ProviderWatcher& watch) {
        watch.listen(paymentConfigProvider, [](const AsyncValue<PaymentConfig>&) {});
    });
}

} // namespace verallo
