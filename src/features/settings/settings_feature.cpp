/*
 * Ties four routes to functions that each build a new screen when called; registering them creates
 * no widget.
 */
#include "features/settings/settings_feature.h"

#include "app/root/app_registry.h"
#include "features/settings/ui/account_screen.h"
#include "features/settings/ui/feedback_screen.h"
#include "features/settings/ui/settings_screen.h"
#include "features/settings/ui/settings_section_screen.h"

namespace verallo {

void registerSettingsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/configuracion"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new SettingsScreen(container);
                    });
    // One route serves all the sections. The ":id" of the pattern and the "id" read from the match
    // must stay the same word, and the path must agree with settingsSectionRoute:
    // "/mas/ajustes/avisos" opens the screen with "avisos".
    app.screens.add(QStringLiteral("/mas/ajustes/:id"),
                    [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                        return new SettingsSectionScreen(container, match.param(QStringLiteral("id")));
                    });
    app.screens.add(QStringLiteral("/mas/cuenta"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new AccountScreen(container);
                    });
    // The screen is created without a parent, so the caller of the function receives a widget that
    // nothing owns yet.
    app.screens.add(QStringLiteral("/mas/comentarios"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new FeedbackScreen(container);
                    });
}

} // namespace verallo
