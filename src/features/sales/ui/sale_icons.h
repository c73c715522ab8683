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

} // namespace verallo::sale_icons
