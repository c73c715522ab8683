#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::customer_icons {

// The glyphs of the customer and receivables screens: the icon font's own code points where it has the
// picture, else the stand-in font's.
inline constexpr VrIcon people{0xE7FB};
inline constexpr VrIcon personAdd{0xE096};
inline constexpr VrIcon swap{0xE8D4};
inline constexpr VrIcon chat{0xE01F};
inline constexpr VrIcon phone{0xE06A};
inline constexpr VrIcon copy{0xE14D};
inline constexpr VrIcon edit{0xE3C9};
inline constexpr VrIcon remove{0xE08D};
inline constexpr VrIcon refresh{0xE5D5};
inline constexpr VrIcon warning{0xE08F};
inline constexpr VrIcon wallet{0xE02F};
inline constexpr VrIcon unassign{0xE15D};
inline constexpr VrIcon save{0xE161};
inline constexpr VrIcon openLink{0xE89E};
inline constexpr VrIcon offline{0xE02A};

} // namespace verallo::customer_icons
