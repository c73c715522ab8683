#include "features/dashboard/dashboard_feature.h"

#include "app/root/app_registry.h"
#include "features/dashboard/dashboard_services.h"

namespace verallo {

void registerDashboardFeature(AppRegistry& app) {
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(todaySummaryProvider); });
    app.hooks.refreshLive.push_back(
        [](ProviderContainer& container) { container.invalidate(dashboardReportProvider); });
}

} // namespace verallo
