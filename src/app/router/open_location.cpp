/*
 * Starts a push on the shared router and drops its result; without a router it does nothing.
 */
#include "app/router/open_location.h"

#include "app/router/app_routes.h"
#include "core/async/shared_future.h"

namespace verallo {

void openLocation(ProviderContainer& container, const QString& location) {
    if (Router* router = container.read(routerProvider))
        SharedFuture<std::optional<QVariant>>::start(router->push(location));
}

} // namespace verallo
