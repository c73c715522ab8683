#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/icon_label.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace verallo {

// The heading of a card of the shift screen: its icon in `color`, then the bold title.
QHBoxLayout* cardHeading(VrIcon icon, const ThemeColor& color, const QString& title);

} // namespace verallo
