#pragma once

#include "core/state/state.h"
#include "features/products/ui/products_list_flow.h"

#include <QWidget>

namespace verallo {

class ProductListModel;
class ProductsNarrowLayout;
class ProductsWideLayout;
class WidthSwitch;

// The screen of "/productos": the business's products from the local mirror, searched, filtered, sorted and
// leading to the product form, the inventory and deletion. Below 760 px it is a list of cards, from 760 px a
// table; both show the one state of its flow, so resizing across the line keeps the search, the filters and
// the order.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    // Without `navigation` the screen leads through the application's router.
    explicit ProductsScreen(ProviderContainer& container, ProductsNavigation navigation = {},
                            QWidget* parent = nullptr);
    ~ProductsScreen() override;

    ProductsListFlow* flow() const { return m_flow; }
    ProductsNarrowLayout* narrow() const { return m_narrow; }
    ProductsWideLayout* wide() const { return m_wide; }
    bool isWide() const;

private:
    ProductsListFlow* m_flow;
    ProductListModel* m_model;
    WidthSwitch* m_stack;
    ProductsNarrowLayout* m_narrow;
    ProductsWideLayout* m_wide;
};

// The screen the route table shows for "/productos".
QWidget* makeProductsScreen(ProviderContainer& container);

} // namespace verallo
