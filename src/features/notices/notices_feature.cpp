#include "features/notices/notices_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/notices/data/guidance.h"

namespace verallo {

void registerNoticesFeature(AppRegistry& app) {
    app.hooks.keepAlive.push_back(
        [](ProviderWatcher& watch) { watch.listen(alertWatcherProvider, [](bool) {}); });
}

} // namespace verallo
