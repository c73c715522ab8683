#include "features/products/ui/products_screen.h"

#include "features/products/data/product_image_cache.h"
#include "features/products/ui/product_list_model.h"
#include "features/products/ui/products_narrow_layout.h"
#include "features/products/ui/products_wide_layout.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

ProductsScreen::ProductsScreen(ProviderContainer& container, ProductsNavigation navigation, QWidget* parent)
    : QWidget(parent), m_flow(new ProductsListFlow(container, std::move(navigation), this)),
      m_model(new ProductListModel(m_flow, this)), m_stack(new QStackedWidget) {
    setObjectName(QStringLiteral("productsScreen"));
    std::shared_ptr<ProductImageCache> cache = container.read(productImageCacheProvider);
    m_narrow = new ProductsNarrowLayout(m_flow, m_model, cache);
    m_wide = new ProductsWideLayout(m_flow, m_model, cache);
    m_stack->addWidget(m_narrow);
    m_stack->addWidget(m_wide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    chooseLayout();
}

ProductsScreen::~ProductsScreen() = default;

bool ProductsScreen::isWide() const {
    return m_stack->currentWidget() == m_wide;
}

void ProductsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

void ProductsScreen::chooseLayout() {
    QWidget* wanted = width() >= kWideFrom ? static_cast<QWidget*>(m_wide) : m_narrow;
    if (m_stack->currentWidget() == wanted)
        return;
    const bool searching = m_stack->currentWidget() && m_stack->currentWidget()->isAncestorOf(focusWidget());
    m_stack->setCurrentWidget(wanted);
    if (wanted == m_wide) {
        m_wide->refresh();
        if (searching)
            m_wide->searchField()->setFocus();
    } else {
        m_narrow->refresh();
        if (searching)
            m_narrow->searchField()->setFocus();
    }
}

QWidget* makeProductsScreen(ProviderContainer& container) {
    return new ProductsScreen(container);
}

} // namespace verallo
