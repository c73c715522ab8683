/*
 * Ties the outbox route to a factory that builds a new screen from the container at each call and
 * ignores the route match.
 */
#include "features/data_status/data_status_feature.h"

#include "app/root/app_registry.h"
#include "features/data_status/ui/sync_screen.h"

namespace verallo {

void registerDataStatusFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/sincronizacion"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new SyncScreen(container);
                    });
}

} // namespace verallo
