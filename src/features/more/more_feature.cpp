/*
 * Binds the hub's route patterns to functions that build a new screen from the container each time
 * they are called. Nothing is built during registration itself; values such as the group id are
 * read from the route match when a screen is made.
 */
#include "features/more/more_feature.h"

#include "app/root/app_registry.h"
#include "features/more/ui/coming_soon_screen.h"
#include "features/more/ui/legal_screen.h"
#include "features/more/ui/more_group_screen.h"
#include "features/more/ui/more_screen.h"

namespace verallo {

void registerMoreFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas"), [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
        return new MoreScreen(container);
    });
    app.screens.add(QStringLiteral("/mas/grupo/:id"),
                    [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                        // The name passed to param has to be the same as the placeholder after the
                        // colon in the pattern above.
                        return new MoreGroupScreen(container, match.param(QStringLiteral("id")));
                    });
    app.screens.add(QStringLiteral("/mas/pronto/:titulo"),
                    [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                        return new ComingSoonScreen(container, match.param(QStringLiteral("titulo")));
                    });
    // The same texts before signing in (from the sign-up form) and from the hub.
    for (const QString& pattern : {QStringLiteral("/legal"), QStringLiteral("/mas/legal")})
        app.screens.add(pattern, [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
            // One factory serves both patterns, so the screen isn't told which of them opened it.
            return new LegalScreen(container);
        });
}

} // namespace verallo
