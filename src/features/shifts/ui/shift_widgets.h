#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace verallo {

// A glyph of the icon font at `size` in `color`, both taken again at every change of theme.
QLabel* iconLabel(VrIcon icon, int size, const ThemeColor& color);

// The heading of a card of the shift screen: its icon in `color`, then the bold title.
QHBoxLayout* cardHeading(VrIcon icon, const ThemeColor& color, const QString& title);

} // namespace verallo
