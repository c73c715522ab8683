#pragma once

#include "app/theme/fonts.h"

namespace verallo::sale_icons {

// The glyphs of the new-sale screen, by their code points in the icon font.
inline constexpr VrIcon star{0xE838};
inline constexpr VrIcon minus{0xE15B};
inline constexpr VrIcon scan{0xF206};
inline constexpr VrIcon repeat{0xE040};
inline constexpr VrIcon clear{0xE14C};
inline constexpr VrIcon emptyCart{0xE928};
inline constexpr VrIcon plus{0xE145};
inline constexpr VrIcon share{0xE07A};
inline constexpr VrIcon warning{0xE08F};
inline constexpr VrIcon payments{0xE05F};

} // namespace verallo::sale_icons
