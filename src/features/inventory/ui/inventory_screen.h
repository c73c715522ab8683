#pragma once

#include "core/state/state.h"
#include "features/inventory/data/inventory_screen_flow.h"

#include <QWidget>

#include <optional>

namespace verallo {

class WidthSwitch;

// "/inventario": the stock of every active product with its figures and filters; cards below 760 px, a table
// from there. Administrators open a product's inventory, the count and the waste; whoever may receive goods
// opens the receiving.
class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    InventoryScreen(ProviderContainer& container, std::optional<QString> filterParam,
                    InventoryNavigation navigation = {}, QWidget* parent = nullptr);

    InventoryScreenFlow* flow() const { return m_flow; }
    bool isWide() const;

private:
    InventoryScreenFlow* m_flow;
    WidthSwitch* m_switch;
};

} // namespace verallo
