/*
 * Ties the items of the navigation bars to the router's branches, in both directions. Item numbers
 * are positions on a bar, branch numbers belong to the router, and the two differ from item 3 on.
 */
#include "app/shell/nav_destinations.h"

namespace verallo {

namespace {

// Must keep the order of navTabs(): item 3 gives branch 5 in both.
constexpr std::array<int, kNavItemCount> kBranches{0, 1, 2, 5, 4};
constexpr int kProductsBranch = 2;

} // namespace

const std::array<NavTab, kNavItemCount>& navTabs() {
    static const std::array<NavTab, kNavItemCount> tabs{{
        {{0xE048}, {0xE40A}, QStringLiteral("Inicio"), 0, QStringLiteral("/inicio")},
        {{0xE01C}, {0xE402}, QStringLiteral("Vender"), 1, QStringLiteral("/venta")},
        {{0xE08B}, {0xE418}, QStringLiteral("Productos"), 2, QStringLiteral("/productos")},
        {{0xE074}, {0xE412}, QStringLiteral("Mis ventas"), 5, QStringLiteral("/ventas")},
        {{0xE086}, {0xE416}, QStringLiteral("Mi negocio"), 4, QStringLiteral("/mas")},
    }};
    return tabs;
}

int branchForNavItem(int item) {
    return kBranches.at(size_t(item));
}

int navIndexForBranch(int branch) {
    for (size_t i = 0; i < kBranches.size(); ++i)
        if (kBranches[i] == branch)
            return int(i);
    // Branch 3 matches no item, so it ends here and gives item 2.
    for (size_t i = 0; i < kBranches.size(); ++i)
        if (kBranches[i] == kProductsBranch)
            return int(i);
    return 0;
}

} // namespace verallo
