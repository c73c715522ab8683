#include "features/accessibility/accessibility_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/accessibility/data/accessibility.h"
#include "features/accessibility/ui/accessibility_screen.h"

namespace verallo {

void registerAccessibilityFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/letra"), [](ProviderContainer& container, const RouteMatch&) {
        return new AccessibilityScreen(container);
    });
    app.hooks.readingAids = [](ProviderWatcher& watch) {
        return watch.watch(accessibilityProvider).valueOrNull();
    };
}

} // namespace verallo
