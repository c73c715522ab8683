#pragma once

#include "features/parties/ui/party_icons.h"

namespace verallo::supplier_icons {

using namespace party_icons;

// The glyphs of the supplier screens besides the shared ones: the icon font's own code points where it has
// the picture, else the stand-in font's.
inline constexpr VrIcon supplier{0xE0AF};
inline constexpr VrIcon add{0xE145};
inline constexpr VrIcon none{0xE15D};
inline constexpr VrIcon payments{0xE05F};

} // namespace verallo::supplier_icons
