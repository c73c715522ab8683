#include "features/auth/auth_feature.h"

#include "app/root/app_registry.h"
#include "app/router/app_routes.h"
#include "core/async/shared_future.h"
#include "core/providers.h"
#include "features/auth/login_screen.h"

namespace verallo {

void registerAuthFeature(AppRegistry& app) {
    app.screens.add(
        QStringLiteral("/login"), [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
            LoginScreenOptions options;
            ProviderContainer* scope = &container;
            options.push = [scope](const QString& location) {
                SharedFuture<std::optional<QVariant>>::start(scope->read(routerProvider)->push(location));
            };
            return new LoginScreen(*container.read(backendProvider), container.read(databaseProvider),
                                   options);
        });
}

} // namespace verallo
