/*
 * Sends the root of a tour tab to the router's go() and every other route to openLocation().
 */
#include "features/help/ui/guidance_place.h"

#include "app/router/app_routes.h"
#include "app/router/open_location.h"
#include "app/router/router.h"
#include "features/tour/data/tour_steps.h"

namespace verallo {

void openGuidancePlace(ProviderContainer& container, const QString& route) {
    if (!isTourTabRoot(route)) {
        openLocation(container, route);
        return;
    }
    // Without a router the request is dropped.
    if (Router* router = container.read(routerProvider))
        router->go(route);
}

} // namespace verallo
