/*
 * Subscribes to the alert watcher's provider through a keep-alive hook, with an empty callback
 * because only the subscription itself matters here.
 */
#include "features/alerts/alerts_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/alerts/data/alert_watcher.h"

namespace verallo {

void registerAlertsFeature(AppRegistry& app) {
    app.hooks.keepAlive.push_back([](ProviderWatcher& watch) {
        watch.listen(alertWatcherProvider, [](const std::shared_ptr<AlertWatcher>&) {});
    });
}

} // namespace verallo
