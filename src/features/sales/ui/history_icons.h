#pragma once

#include "app/theme/fonts.h"

namespace verallo::history_icons {

// The glyphs of the sale history, by their code points in the icon font.
inline constexpr VrIcon receipt{0xE074};
inline constexpr VrIcon share{0xE07A};
inline constexpr VrIcon print{0xE8AD};
inline constexpr VrIcon returns{0xE31B};
inline constexpr VrIcon cancel{0xE14B};
inline constexpr VrIcon person{0xE093};
inline constexpr VrIcon clock{0xE026};
inline constexpr VrIcon offline{0xE02A};
inline constexpr VrIcon search{0xE05A};
inline constexpr VrIcon refresh{0xE5D5};
inline constexpr VrIcon calendar{0xE916};
inline constexpr VrIcon unsent{0xE2C3};
inline constexpr VrIcon text{0xE0B7};
inline constexpr VrIcon pdf{0xE415};
inline constexpr VrIcon plus{0xE145};
inline constexpr VrIcon minus{0xE15B};
inline constexpr VrIcon check{0xE5CA};

} // namespace verallo::history_icons
