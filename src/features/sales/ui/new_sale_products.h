#pragma once

#include "features/products/data/product.h"
#include "features/sales/data/sale_catalogue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <tuple>

class QStackedWidget;

namespace verallo {

class EmptyState;
class NewSaleController;
class ProductCell;
class ProductGrid;
class ProviderContainer;
struct GridSpec;
struct NewSaleOutcome;

// What a product's cell does on the screen.
struct NewSaleProductActions {
    // A tap (`ask` false) or a long press for the quantity (`ask` true).
    std::function<void(const Product& product, bool ask)> add;
    std::function<void(const Product& product)> toggleFavourite;
    std::function<void(const NewSaleOutcome& outcome)> present;
};

// The products of the new-sale screen: the wide layout's grid of compact tiles, the narrow layout's grid of
// cards, and the empty state when nothing matches; each cell shows a product against the cart. Only the grid
// on screen keeps cells, and a change of what is asked starts it from the top.
class NewSaleProducts : public QObject {
    Q_OBJECT
public:
    NewSaleProducts(NewSaleController* controller, ProviderContainer& container,
                    NewSaleProductActions actions, QObject* parent = nullptr);

    // The stack of the two grids and the empty state, for the screen's layout.
    QStackedWidget* widget() const { return m_content; }
    ProductGrid* wideGrid() const { return m_wideGrid; }
    ProductGrid* narrowGrid() const { return m_narrowGrid; }
    // The grid of the layout on screen.
    ProductGrid* grid() const;
    EmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    // The cell of the product `productId` while it is on screen; null otherwise.
    ProductCell* cellOf(const QString& productId) const;

    // The layout on screen and the two grids' measures.
    void setLayout(bool wide, const GridSpec& wideSpec, const GridSpec& narrowSpec);
    // The visible products into the grid on screen, or the empty state.
    void refresh();
    // The cells shown again against the cart and the favourites.
    void rebind();

private:
    void bindCell(ProductCell* cell, int row);

    NewSaleController* m_controller;
    NewSaleProductActions m_actions;
    bool m_wide = false;
    // What the grid shows: a change of it starts the grid from the top.
    std::tuple<QString, SaleSort, std::optional<QString>> m_shownQuery;
    QStackedWidget* m_content = nullptr;
    ProductGrid* m_wideGrid = nullptr;
    ProductGrid* m_narrowGrid = nullptr;
    EmptyState* m_empty = nullptr;
};

} // namespace verallo
