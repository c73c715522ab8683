/*
 * Binds the path "/login" to a factory that builds a new LoginScreen on the container passed at
 * each call.
 */
#include "features/auth/auth_feature.h"

#include "app/root/app_registry.h"
#include "features/auth/ui/login_screen.h"

namespace verallo {

void registerAuthFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/login"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new LoginScreen(container);
                    });
}

} // namespace verallo
