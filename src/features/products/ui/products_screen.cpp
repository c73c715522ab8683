/*
 * Puts the products screen together: one flow and one list model, shared by a narrow and a wide
 * layout, with a WidthSwitch choosing between them at kWideFrom. Search, filters and order live in
 * the flow, so neither layout has to hand anything over when the width crosses the line.
 */
#include "features/products/ui/products_screen.h"

#include "app/ui/width_switch.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/ui/product_list_model.h"
#include "features/products/ui/products_narrow_layout.h"
#include "features/products/ui/products_wide_layout.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace verallo {

// The model takes m_flow in the initialiser list, so m_flow must stay declared before m_model in
// the class.
ProductsScreen::ProductsScreen(ProviderContainer& container, ProductsNavigation navigation, QWidget* parent)
    : QWidget(parent), m_flow(new ProductsListFlow(container, std::move(navigation), this)),
      m_model(new ProductListModel(m_flow, this)) {
    setObjectName(QStringLiteral("productsScreen"));
    // Both layouts get the same cache, so they share its images instead of each keeping a set.
    std::shared_ptr<ProductImageCache> cache = container.read(productImageCacheProvider);
    m_narrow = new ProductsNarrowLayout(m_flow, m_model, cache);
    m_wide = new ProductsWideLayout(m_flow, m_model, cache);
    // The switch knows its layouts only as plain widgets; these two functions find the search
    // field of the one it names and bring that one up to date.
    m_stack = new WidthSwitch(
        m_narrow, m_wide, kWideFrom,
        [this](QWidget* layout) -> QWidget* {
            return layout == m_wide ? m_wide->searchField() : m_narrow->searchField();
        },
        [this](QWidget* layout) {
            if (layout == m_wide)
                m_wide->refresh();
            else
                m_narrow->refresh();
        });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

ProductsScreen::~ProductsScreen() = default;

bool ProductsScreen::isWide() const {
    return m_stack->isWide();
}

// Returned without a parent, so the caller takes ownership.
QWidget* makeProductsScreen(ProviderContainer& container) {
    return new ProductsScreen(container);
}

} // namespace verallo
