#pragma once

#include "app/theme/vr_icons.h"
#include "features/more/data/hub_menu.h"

#include <QString>

class QWidget;

namespace verallo {

class ProviderContainer;

// A settings row that opens `route` above the current page: the hub's menu row, without its press effect.
QWidget* routeRow(ProviderContainer& container, VrIcon icon, Tint tint, const QString& title,
                  const QString& subtitle, const QString& route);

} // namespace verallo
