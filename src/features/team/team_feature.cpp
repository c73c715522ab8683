/*
 * Wires the team's screens and hooks into the app's registry in one call. Each screen is stored as
 * a factory that takes a container and the matched route, so registering builds no widget. The
 * sign-in, keep-alive and resume hooks are likewise stored as callables for the app to run later.
 */
#include "features/team/team_feature.h"

#include "app/root/app_registry.h"
#include "app/state/provider_watcher.h"
#include "features/team/data/invites.h"
#include "features/team/data/salary_reminders.h"
#include "features/team/ui/commissions_screen.h"
#include "features/team/ui/join_screen.h"
#include "features/team/ui/my_salary_screen.h"
#include "features/team/ui/risk_alerts_screen.h"
#include "features/team/ui/users_screen.h"

namespace verallo {

void registerTeamFeature(AppRegistry& app) {
    // The name after the colon is the key that match.param asks for below: rename one and the
    // other has to follow, or the screen no longer gets its code.
    app.screens.add(QStringLiteral("/unirse/:code"),
                    [](ProviderContainer& container, const RouteMatch& match) {
                        return new JoinScreen(container, match.param(QStringLiteral("code")));
                    });
    app.screens.add(QStringLiteral("/mas/usuarios"), [](ProviderContainer& container, const RouteMatch&) {
        return new UsersScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/alertas"), [](ProviderContainer& container, const RouteMatch&) {
        return new RiskAlertsScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/comisiones"), [](ProviderContainer& container, const RouteMatch&) {
        return new CommissionsScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/mi-salario"), [](ProviderContainer& container, const RouteMatch&) {
        return new MySalaryScreen(container);
    });
    app.hooks.signedIn.push_back([](ProviderContainer& container) { return redeemPendingInvite(container); });
    app.hooks.keepAlive.push_back([](ProviderWatcher& watch) {
        watch.listen(salaryReminderProvider, [](const std::shared_ptr<SalaryReminders>&) {});
    });
    app.hooks.resumed.push_back(checkSalaryRemindersOnResume);
}

} // namespace verallo
