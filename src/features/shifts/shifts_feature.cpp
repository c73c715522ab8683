/*
 * Connects the shift feature to the app's registry: a route that builds the screen on demand, and
 * a resume hook that invalidates the shift rule so a stale value is not kept.
 */
#include "features/shifts/shifts_feature.h"

#include "app/root/app_registry.h"
#include "features/shifts/data/shift_gate.h"
#include "features/shifts/ui/shift_screen.h"

namespace verallo {

void registerShiftsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/turno"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new ShiftScreen(container);
                    });
    app.hooks.resumed.push_back(
        [](ProviderContainer& container) { container.invalidate(requireShiftProvider); });
}

} // namespace verallo
