#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::supplier_icons {

// The glyphs of the supplier screens: the icon font's own code points where it has the picture, else the
// stand-in font's.
inline constexpr VrIcon supplier{0xE0AF};
inline constexpr VrIcon add{0xE145};
inline constexpr VrIcon none{0xE15D};
inline constexpr VrIcon payments{0xE05F};
inline constexpr VrIcon chat{0xE01F};
inline constexpr VrIcon phone{0xE06A};
inline constexpr VrIcon copy{0xE14D};
inline constexpr VrIcon edit{0xE3C9};
inline constexpr VrIcon remove{0xE08D};
inline constexpr VrIcon refresh{0xE5D5};
inline constexpr VrIcon warning{0xE08F};
inline constexpr VrIcon offline{0xE02A};

} // namespace verallo::supplier_icons
