#pragma once

#include "app/theme/vr_icons.h"

namespace verallo::customer_icons {

// The glyphs of the customer and receivables screens, by their code points in the icon font.
inline constexpr VrIcon people{0xE7FB};
inline constexpr VrIcon personAdd{0xE7FE};
inline constexpr VrIcon swap{0xE8D4};
inline constexpr VrIcon chat{0xE0B7};
inline constexpr VrIcon phone{0xE0CD};
inline constexpr VrIcon copy{0xE14D};
inline constexpr VrIcon edit{0xE3C9};
inline constexpr VrIcon remove{0xE872};
inline constexpr VrIcon refresh{0xE5D5};
inline constexpr VrIcon warning{0xE002};
inline constexpr VrIcon wallet{0xE850};
inline constexpr VrIcon unassign{0xE15D};
inline constexpr VrIcon save{0xE161};
inline constexpr VrIcon openLink{0xE89E};
inline constexpr VrIcon offline{0xE648};

} // namespace verallo::customer_icons
