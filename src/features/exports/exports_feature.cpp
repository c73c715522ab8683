/*
 * Maps the route to a builder that makes a new ExportScreen from the given container each time it
 * is called.
 */
#include "features/exports/exports_feature.h"

#include "app/root/app_registry.h"
#include "features/exports/ui/export_screen.h"

namespace verallo {

void registerExportsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/exportar"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new ExportScreen(container);
                    });
}

} // namespace verallo
