#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::shift_icons {

// The pictures of the shift screens, by their icon font code points (a stand-in font code point where the
// icon font's table has none for the picture).
inline constexpr VrIcon till{0xE01C};
inline constexpr VrIcon moneyIn{0xE002};
inline constexpr VrIcon moneyOut{0xE003};
inline constexpr VrIcon closed{0xE022};
inline constexpr VrIcon chevron{0xE01A};
inline constexpr VrIcon offline{0xE02A};
inline constexpr VrIcon schedule{0xE026};
inline constexpr VrIcon flag{0xE079};

} // namespace verallo::shift_icons
