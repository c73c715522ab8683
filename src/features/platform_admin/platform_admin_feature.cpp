/*
 * Adds three paths to the app's screen registry, each with a factory that makes a new screen from
 * the container it is given. No screen is built during registration, and the factories ignore the
 * route match.
 */
#include "features/platform_admin/platform_admin_feature.h"

#include "app/root/app_registry.h"
#include "features/platform_admin/ui/admin_screen.h"
#include "features/platform_admin/ui/feedback_admin_screen.h"
#include "features/platform_admin/ui/stats_admin_screen.h"

namespace verallo {

void registerPlatformAdminFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/plataforma"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new AdminScreen(container);
                    });
    // AdminOverviewView opens this path and the statistics path by the same literal text, so they
    // must change together.
    app.screens.add(QStringLiteral("/admin/comentarios"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new FeedbackAdminScreen(container);
                    });
    app.screens.add(QStringLiteral("/admin/estadisticas"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new StatsAdminScreen(container);
                    });
}

} // namespace verallo
