/*
 * Makes a menu row that opens a route when tapped; its handler keeps the container's address, not
 * a copy, so the container must outlive the row.
 */
#include "features/settings/ui/route_row.h"

#include "app/router/open_location.h"
#include "features/more/ui/menu_row.h"

namespace verallo {

QWidget* routeRow(ProviderContainer& container, VrIcon icon, Tint tint, const QString& title,
                  const QString& subtitle, const QString& route) {
    ProviderContainer* scope = &container;
    return new MenuRow(MenuEntry{icon, tint, title, route, subtitle, RowKind::Plain, QString()}, false,
                       [scope, route] { openLocation(*scope, route); });
}

} // namespace verallo
