/*
 * Shows the controller's visible products in the wide or the narrow grid, or a message when there
 * are none. The grids are given only a count and ask for the rest by row, through a key and a bind
 * function that read the controller. setLayout() records which grid is in use, refresh() then
 * fills it and brings it to the front, and rebind() updates the cells' contents without touching
 * the count. Presses leave through the actions the screen supplied.
 */
#include "features/sales/ui/new_sale_products.h"

#include "app/theme/vr_icons.h"
#include "app/ui/empty_state.h"
#include "features/products/data/product_image_cache.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/ui/product_card.h"
#include "features/sales/ui/product_cell.h"
#include "features/sales/ui/product_grid.h"
#include "features/sales/ui/product_tile.h"

#include <QPointer>
#include <QStackedWidget>

namespace verallo {

NewSaleProducts::NewSaleProducts(NewSaleController* controller, ProviderContainer& container,
                                 NewSaleProductActions actions, QObject* parent)
    : QObject(parent), m_controller(controller), m_actions(std::move(actions)) {
    // The card factory captures this shared pointer, which keeps the image cache alive as long as
    // the narrow grid can make cards. The tiles are made without it.
    std::shared_ptr<ProductImageCache> cache = container.read(productImageCacheProvider);
    // Ties a row to its product's id, so that a cell can be looked up by product and not by
    // position.
    const auto key = [controller](int row) { return controller->visibleProduct(row).id(); };
    const auto bind = [this](ProductCell* cell, int row) { bindCell(cell, row); };
    m_wideGrid = new ProductGrid([](QWidget* parent) { return new ProductTile(parent); }, bind, key);
    m_wideGrid->setObjectName(QStringLiteral("wideGrid"));
    m_narrowGrid =
        new ProductGrid([cache](QWidget* parent) { return new ProductCard(cache, parent); }, bind, key);
    m_narrowGrid->setObjectName(QStringLiteral("narrowGrid"));
    m_empty = new EmptyState(
        VrIcons::inventory,
        QStringLiteral("No hay productos que mostrar.\nAñade productos en la pestaña «Productos»."));
    m_content = new QStackedWidget;
    m_content->addWidget(m_wideGrid);
    m_content->addWidget(m_narrowGrid);
    m_content->addWidget(m_empty);
}

ProductGrid* NewSaleProducts::grid() const {
    return m_wide ? m_wideGrid : m_narrowGrid;
}

// Read from the page in front, with no flag of its own. Before the first refresh() the stack shows
// its first page, the wide grid, so this is false.
bool NewSaleProducts::showsEmptyState() const {
    return m_content->currentWidget() == m_empty;
}

ProductCell* NewSaleProducts::cellOf(const QString& productId) const {
    return showsEmptyState() ? nullptr : grid()->cellFor(productId);
}

// Doesn't change the page in front: after a switch of layout, refresh() has to follow to fill the
// other grid and show it.
void NewSaleProducts::setLayout(bool wide, const GridSpec& wideSpec, const GridSpec& narrowSpec) {
    m_wide = wide;
    m_wideGrid->setSpec(wideSpec);
    m_narrowGrid->setSpec(narrowSpec);
}

void NewSaleProducts::refresh() {
    const auto query =
        std::make_tuple(m_controller->searchText(), m_controller->sort(), m_controller->categoryFilter());
    // Adding to the cart leaves the search, order and category alone, so the grid isn't sent back
    // to the top; typing one more letter changes the query and does send it there.
    const bool fromTop = query != m_shownQuery;
    m_shownQuery = query;
    const int count = m_controller->visibleCount();
    if (count == 0) {
        // A shop with products whose search matched none is not told to add products.
        const QString typed = m_controller->searchText().trimmed();
        // Both conditions matter: a search of only spaces trims to nothing and counts as no
        // search, and a shop without products gets the advice to add some whatever was typed.
        m_empty->setMessage(
            !typed.isEmpty() && !m_controller->products().isEmpty()
                ? QStringLiteral("Sin resultados para \"") + typed + QLatin1Char('"')
                : QStringLiteral("No hay productos que mostrar.\nAñade productos en la pestaña "
                                 "«Productos»."));
        m_content->setCurrentWidget(m_empty);
        return;
    }
    ProductGrid* shown = grid();
    ProductGrid* other = m_wide ? m_narrowGrid : m_wideGrid;
    // Only the grid on screen keeps cells; the other starts afresh when the layout turns.
    other->setCount(0, true);
    shown->setCount(count, fromTop);
    m_content->setCurrentWidget(shown);
}

// For changes that leave the list itself alone, such as a quantity or a favourite; with the empty
// state in front there is nothing to update.
void NewSaleProducts::rebind() {
    if (!showsEmptyState())
        grid()->rebind();
}

void NewSaleProducts::bindCell(ProductCell* cell, int row) {
    const Product& product = m_controller->visibleProduct(row);
    const QPointer<NewSaleProducts> self(this);
    // The quantity, limit and favourite are values taken now, so a cell shows later changes only
    // once it is bound again. The callbacks copy the product because they run long after this
    // reference was taken.
    ProductCellModel model{product,
                           m_controller->inCartQuantity(product.id()),
                           m_controller->atLimit(product),
                           m_controller->isFavourite(product.id()),
                           [self, product] {
                               if (self)
                                   self->m_actions.add(product, false);
                           },
                           [self, product] {
                               if (self)
                                   self->m_actions.toggleFavourite(product);
                           },
                           [self, product] {
                               if (self)
                                   self->m_actions.add(product, true);
                           },
                           [self, id = product.id(), name = product.name()] {
                               if (!self)
                                   return;
                               // Read at the press, not at binding, so stepping down starts from
                               // what the cart holds then. A product no longer in the cart counts
                               // as 0.
                               const Decimal quantity =
                                   self->m_controller->inCartQuantity(id).value_or(Decimal(0));
                               self->m_actions.present(self->m_controller->stepDown(id, name, quantity));
                           }};
    cell->bind(std::move(model));
}

} // namespace verallo
