/*
 * Connects onboarding to the application by filling the registry it is given. Six routes get a
 * factory that builds a new screen from the container on each call, and two hooks receive the
 * functions that name a user's tutorial and setup keys. The registration itself builds no screen
 * and reads no data.
 */
#include "features/onboarding/onboarding_feature.h"

#include "app/root/app_registry.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/onboarding/ui/first_run_wizard_screen.h"
#include "features/onboarding/ui/location_required_screen.h"
#include "features/onboarding/ui/membership_error_screen.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "features/onboarding/ui/setup_flow.h"
#include "features/onboarding/ui/setup_flow_screen.h"
#include "features/onboarding/ui/tutorial_screen.h"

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
    app.screens.add(
        QStringLiteral("/configuracion-inicial"),
        [](ProviderContainer& container, const RouteMatch&) { return new SetupFlowScreen(container); });
    app.screens.add(
        QStringLiteral("/asistente-inicial"),
        [](ProviderContainer& container, const RouteMatch&) { return new FirstRunWizardScreen(container); });
    app.screens.add(QStringLiteral("/tutorial"), [](ProviderContainer& container, const RouteMatch& match) {
        // The query value must be exactly "1": "/tutorial?novedades=1" passes true to the screen,
        // and "/tutorial?novedades=true" passes false.
        return new TutorialScreen(container, match.query(QStringLiteral("novedades")) == QStringLiteral("1"));
    });
    // The hooks hold the functions, not finished keys, so code outside the feature can ask for the
    // key of whichever user it has at hand.
    app.hooks.tutorialKey = tutorialKey;
    app.hooks.setupKey = setupKey;
}

} // namespace verallo
