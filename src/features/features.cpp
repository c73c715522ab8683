/*
 * Puts the application together from its features: it passes the one shared registry to each
 * feature's register function in turn, then registers the outbox kinds. The calls depend on their
 * order and run once per process. A new feature needs its include above and a call at the right
 * place in the list.
 */
#include "features/features.h"

#include "app/root/app_registry.h"
#include "features/accessibility/accessibility_feature.h"
#include "features/account/account_feature.h"
#include "features/advice/advice_feature.h"
#include "features/alerts/alerts_feature.h"
#include "features/auth/auth_feature.h"
#include "features/branding/branding_feature.h"
#include "features/catalog/catalog_feature.h"
#include "features/catalog_design/catalog_design_feature.h"
#include "features/dashboard/dashboard_feature.h"
#include "features/data_status/data_status_feature.h"
#include "features/exchange_rates/exchange_rates_feature.h"
#include "features/exports/exports_feature.h"
#include "features/help/help_feature.h"
#include "features/inventory/inventory_feature.h"
#include "features/more/more_feature.h"
#include "features/notices/notices_feature.h"
#include "features/onboarding/onboarding_feature.h"
#include "features/orders/orders_feature.h"
#include "features/outbox_kinds.h"
#include "features/parties/parties_feature.h"
#include "features/payments/payments_feature.h"
#include "features/platform_admin/platform_admin_feature.h"
#include "features/printing/printing_feature.h"
#include "features/products/products_feature.h"
#include "features/sales/sales_feature.h"
#include "features/settings/settings_feature.h"
#include "features/shifts/shifts_feature.h"
#include "features/statistics/statistics_feature.h"
#include "features/team/team_feature.h"
#include "features/tour/tour_feature.h"
#include "features/updates/updates_feature.h"

namespace verallo {

void registerFeatures() {
    // Lives as long as the process, so a second test fixture in the same run returns here and no
    // feature is registered twice. It is a plain bool without a lock, so the calls belong on one
    // thread.
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a call made from inside a feature's registration returns at
    // once instead of starting the list again.
    registered = true;
    // One object for all the calls below, so each feature adds to what the earlier ones have put
    // there.
    AppRegistry& app = appRegistry();
    // In this order: the root refreshes the live figures and keeps values alive in the order they come.
    registerAccessibilityFeature(app);
    registerAccountFeature(app);
    registerAuthFeature(app);
    registerExchangeRatesFeature(app);
    registerPaymentsFeature(app);
    registerSalesFeature(app);
    registerPartiesFeature(app);
    registerInventoryFeature(app);
    registerDashboardFeature(app);
    registerShiftsFeature(app);
    registerStatisticsFeature(app);
    registerAdviceFeature(app);
    registerExportsFeature(app);
    registerDataStatusFeature(app);
    registerTeamFeature(app);
    registerNoticesFeature(app);
    registerAlertsFeature(app);
    registerOnboardingFeature(app);
    registerMoreFeature(app);
    registerSettingsFeature(app);
    registerBrandingFeature(app);
    registerOrdersFeature(app);
    registerCatalogFeature(app);
    registerCatalogDesignFeature(app);
    registerPrintingFeature(app);
    registerProductsFeature(app);
    registerUpdatesFeature(app);
    registerTourFeature(app);
    registerHelpFeature(app);
    registerPlatformAdminFeature(app);
    // Before any sync runs: the engine knows only the kinds registered here.
    registerOutboxKinds();
}

} // namespace verallo
