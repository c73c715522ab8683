/*
 * Splits notice routes by prefix: those under "/mas/" go to openLocation, the rest to the router,
 * if the container has one.
 */
#include "features/notices/ui/open_notice_route.h"

#include "app/router/app_routes.h"
#include "app/router/open_location.h"
#include "app/router/router.h"

namespace verallo {

void openNoticeRoute(ProviderContainer& container, const QString& route) {
    // The closing slash counts: "/mas" alone fails this test and goes to the router.
    if (route.startsWith(QStringLiteral("/mas/"))) {
        openLocation(container, route);
        return;
    }
    if (Router* router = container.read(routerProvider))
        router->go(route);
}

} // namespace verallo
