#include "features/features.h"

#include "app/root/app_registry.h"
#include "features/accessibility/accessibility_feature.h"
#include "features/account/account_feature.h"
#include "features/auth/auth_feature.h"
#include "features/dashboard/dashboard_feature.h"
#include "features/notices/notices_feature.h"
#include "features/onboarding/onboarding_feature.h"
#include "features/sale/sale_feature.h"
#include "features/team/team_feature.h"
#include "features/updates/updates_feature.h"

namespace verallo {

void registerFeatures() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AppRegistry& app = appRegistry();
    // In this order: the root refreshes the live figures and keeps values alive in the order they come.
    registerAccessibilityFeature(app);
    registerAccountFeature(app);
    registerAuthFeature(app);
    registerSaleFeature(app);
    registerDashboardFeature(app);
    registerTeamFeature(app);
    registerNoticesFeature(app);
    registerOnboardingFeature(app);
    registerUpdatesFeature(app);
}

} // namespace verallo
