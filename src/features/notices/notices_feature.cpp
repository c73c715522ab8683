#include "features/notices/notices_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/notices/data/guidance.h"

namespace verallo {

void registerNoticesFeature(AppRegistry& app) {
    app.hooks.tourRoute = [](ProviderContainer& container) { return tourRouteToShow(container); };
    app.hooks.startTour = [](ProviderContainer& container, bool tutorialDone) {
        return maybeStartTour(container, tutorialDone);
    };
    app.hooks.helpTopic = openHelpTopic;
    app.hooks.keepAlive.push_back(
        [](ProviderWatcher& watch) { watch.listen(alertWatcherProvider, [](bool) {}); });
}

} // namespace verallo
