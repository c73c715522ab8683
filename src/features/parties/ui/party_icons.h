#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::party_icons {

// The glyphs every screen of the shop's people (customers, suppliers) shares: the icon font's own code points
// where it has the picture, else the stand-in font's.
inline constexpr VrIcon chat{0xE01F};
inline constexpr VrIcon phone{0xE06A};
inline constexpr VrIcon copy{0xE14D};
inline constexpr VrIcon edit{0xE3C9};
inline constexpr VrIcon remove{0xE08D};
inline constexpr VrIcon refresh{0xE5D5};
inline constexpr VrIcon warning{0xE08F};
inline constexpr VrIcon offline{0xE02A};
inline constexpr VrIcon back{0xE5C4};

} // namespace verallo::party_icons
