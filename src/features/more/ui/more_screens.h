#pragma once

#include "app/router/placeholder_screens.h"

#include <QString>

#include <utility>
#include <vector>

namespace verallo {

// The hub's screens by full route pattern: "/mas" (its query "seccion" is ignored), "/mas/grupo/:id" and
// "/mas/pronto/:titulo".
std::vector<std::pair<QString, ScreenBuilder>> moreScreens();

} // namespace verallo
