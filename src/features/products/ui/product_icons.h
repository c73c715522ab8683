#pragma once

#include "app/theme/fonts.h"

namespace verallo::product_icons {

// The glyphs of the product screens, by their code points in the icon font.
inline constexpr VrIcon outOfStock{0xE070};
inline constexpr VrIcon lowStock{0xE09D};
inline constexpr VrIcon inventory{0xE064};
inline constexpr VrIcon remove{0xE08D};
inline constexpr VrIcon edit{0xE3C9};
inline constexpr VrIcon more{0xE5D4};
inline constexpr VrIcon sort{0xE164};
inline constexpr VrIcon category{0xE574};
inline constexpr VrIcon camera{0xE3B0};
inline constexpr VrIcon gallery{0xE413};
inline constexpr VrIcon products{0xE8CB};

} // namespace verallo::product_icons
