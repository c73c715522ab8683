#pragma once

#include "app/theme/fonts.h"

#include <QString>

#include <array>

namespace verallo {

// A main destination of the application.
struct NavTab {
    VrIcon icon;
    VrIcon selectedIcon;
    QString label;
    int branch;
    QString location;
};

inline constexpr int kNavItemCount = 5;

// The destinations in their order on the bars. The inventory branch (3) has no item of its own.
const std::array<NavTab, kNavItemCount>& navTabs();

// The branch that item `item` (0..4) opens.
int branchForNavItem(int item);

// The item to highlight while `branch` is shown; the inventory counts as "Productos".
int navIndexForBranch(int branch);

} // namespace verallo
