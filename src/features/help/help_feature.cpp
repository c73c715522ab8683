/*
 * Plugs the help into the app by filling the registry it is given: a hook that opens a topic's
 * sheet, and one factory for each of four paths. No screen is built at registration; each factory
 * makes a new one when it is called and ignores the route match.
 */
#include "features/help/help_feature.h"

#include "app/root/app_registry.h"
#include "features/help/ui/help_screen.h"
#include "features/help/ui/help_topic_sheet.h"
#include "features/help/ui/what_to_do_screen.h"
#include "features/help/ui/whats_new_screen.h"

namespace verallo {

void registerHelpFeature(AppRegistry& app) {
    // Every screen's intro opens its steps through the app layer, which reaches the help only here.
    app.hooks.helpTopic = [](QWidget* context, ProviderContainer& container, const QString& topic) {
        openHelpTopicSheet(context, container, topic);
    };
    app.screens.add(QStringLiteral("/mas/ayuda"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new HelpScreen(container);
                    });
    app.screens.add(QStringLiteral("/mas/que-hacer"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new WhatToDoScreen(container);
                    });
    // Both what's-new paths build the same screen class and differ only in the flag: true here,
    // false under "/mas".
    app.screens.add(QStringLiteral("/novedades"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new WhatsNewScreen(container, true);
                    });
    app.screens.add(QStringLiteral("/mas/novedades"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new WhatsNewScreen(container, false);
                    });
}

} // namespace verallo
