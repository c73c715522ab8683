#include "features/onboarding/onboarding_feature.h"

#include "app/root/app_registry.h"
#include "features/onboarding/ui/location_required_screen.h"
#include "features/onboarding/ui/membership_error_screen.h"
#include "features/onboarding/ui/onboarding_screen.h"

namespace verallo {

void registerOnboardingFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/sin-datos"), [](ProviderContainer& container, const RouteMatch&) {
        return new MembershipErrorScreen(container, nullptr);
    });
    app.screens.add(QStringLiteral("/ubicacion-obligatoria"),
                    [](ProviderContainer& container, const RouteMatch&) {
                        return new LocationRequiredScreen(container, nullptr);
                    });
    app.screens.add(QStringLiteral("/bienvenida"), [](ProviderContainer& container, const RouteMatch&) {
        return new OnboardingScreen(container, nullptr);
    });
}

} // namespace verallo
