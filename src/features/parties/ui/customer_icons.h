#pragma once

#include "features/parties/ui/party_icons.h"

namespace verallo::customer_icons {

using namespace party_icons;

// The glyphs of the customer and receivables screens besides the shared ones: the icon font's own code
// points where it has the picture, else the stand-in font's.
inline constexpr VrIcon people{0xE7FB};
inline constexpr VrIcon personAdd{0xE096};
inline constexpr VrIcon swap{0xE8D4};
inline constexpr VrIcon wallet{0xE02F};
inline constexpr VrIcon unassign{0xE15D};
inline constexpr VrIcon save{0xE161};
inline constexpr VrIcon openLink{0xE89E};

} // namespace verallo::customer_icons
