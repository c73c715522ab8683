/*
 * Connects the dashboard to the application: its screen goes under "/inicio", and the live refresh
 * gets hooks that drop its figures.
 */
#include "features/dashboard/dashboard_feature.h"

#include "app/root/app_registry.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/ui/dashboard_screen.h"

namespace verallo {

void registerDashboardFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/inicio"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new DashboardScreen(container);
                    });
    // Invalidating only marks the figures as outdated; the providers themselves do the new read.
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(todaySummaryProvider); });
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(dashboardReportProvider); });
}

} // namespace verallo
