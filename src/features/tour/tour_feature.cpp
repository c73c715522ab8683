/*
 * Fills the registry's two tour hooks with lambdas that forward to the tutorial gate and to the
 * start of the guided tour.
 */
#include "features/tour/tour_feature.h"

#include "app/root/app_registry.h"
#include "features/tour/data/tour_gate.h"
#include "features/tour/ui/tour_run.h"

namespace verallo {

void registerTourFeature(AppRegistry& app) {
    app.hooks.tourRoute = [](ProviderContainer& container) { return tourRouteToShow(container); };
    app.hooks.startTour = [](ProviderContainer& container, bool tutorialDone) {
        return maybeStartTour(container, tutorialDone);
    };
}

} // namespace verallo
