#include "features/notices/notices_feature.h"

#include "app/root/app_registry.h"
#include "features/notices/ui/notices_screen.h"

namespace verallo {

void registerNoticesFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/avisos"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new NoticesScreen(container);
                    });
}

} // namespace verallo
