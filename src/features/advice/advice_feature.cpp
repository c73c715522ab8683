/*
 * Maps two paths to the screens they open. Each factory makes a new screen from the provider
 * container and ignores the route match.
 */
#include "features/advice/advice_feature.h"

#include "app/root/app_registry.h"
#include "features/advice/ui/assistant_screen.h"
#include "features/advice/ui/price_protection_screen.h"

namespace verallo {

void registerAdviceFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/asistente"), [](ProviderContainer& container, const RouteMatch&) {
        return new AssistantScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/precios"), [](ProviderContainer& container, const RouteMatch&) {
        return new PriceProtectionScreen(container);
    });
}

} // namespace verallo
