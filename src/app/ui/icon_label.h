#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/vr_icons.h"

class QLabel;

namespace verallo {

// A glyph of the icon font at `size` in `color`, both taken again at every change of theme.
QLabel* iconLabel(VrIcon icon, int size, const ThemeColor& color);

} // namespace verallo
