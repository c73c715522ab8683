#include "features/notices/notices_feature.h"

#include "app/root/app_registry.h"
#include "features/notices/data/guidance.h"
#include "features/notices/ui/notices_screen.h"

namespace verallo {

void registerNoticesFeature(AppRegistry& app) {
    app.hooks.tourRoute = [](ProviderContainer& container) { return tourRouteToShow(container); };
    app.hooks.startTour = [](ProviderContainer& container, bool tutorialDone) {
        return maybeStartTour(container, tutorialDone);
    };
    app.screens.add(QStringLiteral("/mas/avisos"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new NoticesScreen(container);
                    });
}

} // namespace verallo
