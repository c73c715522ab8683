/*
 * Ties the route of the printer screen to the function that builds it, which needs only the
 * provider container.
 */
#include "features/printing/printing_feature.h"

#include "app/root/app_registry.h"
#include "features/printing/ui/printer_screen.h"

namespace verallo {

void registerPrintingFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/impresora"), [](ProviderContainer& container, const RouteMatch&) {
        return buildPrinterScreen(container);
    });
}

} // namespace verallo
