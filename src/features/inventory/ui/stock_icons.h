#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::stock_icons {

// The glyphs of the inventory screens, by their code points in the icon font.
inline constexpr VrIcon outOfStock{0xE070};
inline constexpr VrIcon lowStock{0xE09D};
inline constexpr VrIcon inStock{0xE022};
inline constexpr VrIcon open{0xE01A};
inline constexpr VrIcon increase{0xE008};
inline constexpr VrIcon decrease{0xE005};
inline constexpr VrIcon loss{0xE08D};
inline constexpr VrIcon offline{0xE02A};
inline constexpr VrIcon count{0xE055};
inline constexpr VrIcon receive{0xE092};
inline constexpr VrIcon back{0xE5C4};

} // namespace verallo::stock_icons
