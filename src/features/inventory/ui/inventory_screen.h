#pragma once

#include "core/state/state.h"
#include "features/inventory/data/inventory_screen_flow.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace verallo {

class IconButton;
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
    // Whether the back arrow shows: the screen was opened over another page of its stack.
    bool hasWayBack() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc (or the back key) goes back while there is a page to go back to.
    void keyPressEvent(QKeyEvent* event) override;

private:
    InventoryScreenFlow* m_flow;
    WidthSwitch* m_switch;
    // The arrows of the two layouts, shown together.
    std::vector<IconButton*> m_backs;
};

} // namespace verallo
