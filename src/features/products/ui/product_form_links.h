#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace verallo {

class ProductFormFlow;

// What the form opens of an edited product.
struct ProductFormLinkActions {
    std::function<void()> openInventory;
    std::function<void()> openStatistics;
    std::function<void()> openCostHistory;
    std::function<void()> remove;
};

// "Más sobre este producto", at the foot of an edited product's form: its inventory movements, its
// statistics, its cost history and its deletion (the last two for administrators). Hidden for a new product.
class ProductFormLinks : public QWidget {
    Q_OBJECT
public:
    ProductFormLinks(ProductFormFlow* flow, ProductFormLinkActions actions, QWidget* parent = nullptr);

    // Null for a new product.
    QPushButton* costHistoryButton() const { return m_costHistory; }
    QPushButton* deleteButton() const { return m_delete; }

    void refresh();

private:
    ProductFormFlow* m_flow;
    QPushButton* m_costHistory = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace verallo
