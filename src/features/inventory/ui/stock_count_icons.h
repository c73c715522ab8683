#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::stock_count_icons {

// The glyphs of the stock count: the icon font's own code points where it has the picture, else the
// stand-in font's.
inline constexpr VrIcon count{0xE179};
inline constexpr VrIcon scan{0xF206};
inline constexpr VrIcon edit{0xE3C9};
inline constexpr VrIcon warning{0xE08F};
inline constexpr VrIcon check{0xE5CA};
inline constexpr VrIcon empty{0xE8B6};
inline constexpr VrIcon offline{0xE02A};
inline constexpr VrIcon history{0xE026};
inline constexpr VrIcon lock{0xE897};

} // namespace verallo::stock_count_icons
