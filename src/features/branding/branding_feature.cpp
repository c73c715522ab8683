/*
 * Adds the "/mas/personalizar" route to the registry's screens; its factory ignores the route
 * match and builds a new BrandingScreen from the container.
 */
#include "features/branding/branding_feature.h"

#include "app/root/app_registry.h"
#include "features/branding/ui/branding_screen.h"

namespace verallo {

void registerBrandingFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/personalizar"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new BrandingScreen(container);
                    });
}

} // namespace verallo
