#pragma once

#include "core/state/state.h"
#include "features/inventory/data/product_inventory_flow.h"

#include <QWidget>

class QVBoxLayout;

namespace verallo {

class IconButton;
class KeyButton;
class StatCard;
class TextBlock;

// "/inventario/:id": one product's stock card, its three stock operations (administrators only) and its last
// movements.
class ProductInventoryScreen : public QWidget {
    Q_OBJECT
public:
    ProductInventoryScreen(ProviderContainer& container, QString productId, QWidget* parent = nullptr);

    ProductInventoryFlow* flow() const { return m_flow; }
    // The arrow that closes the page.
    IconButton* backButton() const { return m_back; }
    KeyButton* entryButton() const { return m_entry; }
    KeyButton* adjustButton() const { return m_adjust; }
    KeyButton* lossButton() const { return m_loss; }
    // The movement rows shown, or the state in their place.
    QWidget* movementsArea() const { return m_movements; }

private:
    void refresh();
    void refreshMovements();

    ProductInventoryFlow* m_flow;
    IconButton* m_back;
    TextBlock* m_title;
    StatCard* m_stock = nullptr;
    QVBoxLayout* m_stockBox;
    QWidget* m_actions;
    KeyButton* m_entry;
    KeyButton* m_adjust;
    KeyButton* m_loss;
    QWidget* m_movements;
    QVBoxLayout* m_rows;
    // The movements last drawn, so a product change does not redraw them.
    std::optional<AsyncValue<QList<Movement>>> m_drawn;
    std::map<QString, QString> m_drawnNames;
};

} // namespace verallo
