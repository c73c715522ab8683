#pragma once

#include <QIcon>

namespace verallo {

// The application's icon, the brand mark on its accent tile, drawn from "assets/icon/verallo.svg" (the
// picture the install puts beside the desktop entry) at the sizes window managers ask for.
QIcon appIcon();

} // namespace verallo
