/*
 * Builds the wide products page once, then keeps it current in place. Clicks on the stock pills go
 * out to the flow, and the category and sort pills open menus built on it. The flow answers
 * through its three signals, and each of them runs refresh(), which reads the flow's state again
 * and hands it to the header, buttons, pills, table and content stack. The flow is held weakly, so
 * clicks and refreshes do nothing once it is gone.
 */
#include "features/products/ui/products_wide_layout.h"

#include "app/theme/app_colors.h"
#include "app/ui/flow_layout.h"
#include "app/ui/key_button.h"
#include "app/ui/vr_menu.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/product_table.h"
#include "features/products/ui/products_list_flow.h"
#include "features/products/ui/products_list_parts.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The order matters: the constructor appends one pill per entry, and refresh() pairs
// m_stockPills[i] with kStockFilters[i]. A stock pill added from elsewhere would break that
// pairing.
constexpr StockFilter kStockFilters[] = {StockFilter::All, StockFilter::Low, StockFilter::Out};

} // namespace

ProductsWideLayout::ProductsWideLayout(ProductsListFlow* flow, ProductListModel* model,
                                       std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    setObjectName(QStringLiteral("productsWide"));
    m_inventory = makeInventoryButton(flow);
    m_add = makeAddProductButton(flow, true);
    m_header = new VrHeader(QStringLiteral("Mis productos"), flow->countSubtitle(), {m_inventory, m_add});

    auto* controls = new QWidget;
    auto* row = new FlowLayout(6, 8, controls);
    m_search = makeProductSearchField(flow, 18);
    m_search->setFixedWidth(300);
    // Dense: the controls row keeps to the height of the pills around it.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { padding: 7px 10px; }"));
    row->addWidget(m_search);
    row->addSpacing(12);
    for (StockFilter filter : kStockFilters) {
        QPointer<ProductsListFlow> guarded(flow);
        auto* pill = new VrPill(stockFilterLabel(filter), flow->query().stock == filter, [guarded, filter] {
            if (guarded)
                guarded->setStockFilter(filter);
        });
        pill->setObjectName(QStringLiteral("pill:") + stockFilterLabel(filter));
        m_stockPills.append(pill);
        row->addWidget(pill);
    }
    row->addSpacing(12);
    m_categoryPill = new VrPill(
        flow->categoryPillLabel(), false,
        [this] {
            // The pill is read from the member at click time, because m_categoryPill is not yet
            // assigned while this lambda is being made.
            if (m_flow)
                m_menu = openCategoryMenu(m_flow, m_categoryPill);
        },
        product_icons::category);
    m_categoryPill->setObjectName(QStringLiteral("categoryPill"));
    m_categoryPill->setToolTip(QStringLiteral("Categoría"));
    row->addWidget(m_categoryPill);
    m_sortPill = new VrPill(
        QStringLiteral("Ordenar"), false,
        [this] {
            if (m_flow)
                m_menu = openSortMenu(m_flow, m_sortPill);
        },
        product_icons::sort);
    m_sortPill->setObjectName(QStringLiteral("sortPill"));
    m_sortPill->setToolTip(QStringLiteral("Ordenar y filtrar"));
    row->addWidget(m_sortPill);

    m_tableHeader = new VrTableHeader(ProductTable::columns());
    // The cache is moved into the table, so the parameter is empty from here on.
    m_table = new ProductTable(flow, model, std::move(cache));
    m_table->setHeader(m_tableHeader);
    m_card = new VrTableCard(m_tableHeader, m_table);
    m_content = new ProductsContentStack(flow, m_card);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_header);
    column->addWidget(controls);
    // The stretch of 1 gives the content the height that the header and the controls leave over.
    column->addWidget(m_content, 1);

    setTabOrder(m_inventory, m_add);
    setTabOrder(m_add, m_search);

    // A full refresh() can run any number of times, so signals that arrive together do no harm.
    connect(flow, &ProductsListFlow::queryChanged, this, [this] { refresh(); });
    connect(flow, &ProductsListFlow::listChanged, this, [this] { refresh(); });
    connect(flow, &ProductsListFlow::contextChanged, this, [this] { refresh(); });
    refresh();
}

// The label has to match exactly, case included. With no match the result is null, so callers must
// check it.
VrPill* ProductsWideLayout::stockPill(const QString& label) const {
    for (VrPill* pill : m_stockPills)
        if (pill->label() == label)
            return pill;
    return nullptr;
}

void ProductsWideLayout::refresh() {
    if (!m_flow)
        return;
    m_header->setSubtitle(m_flow->countSubtitle());
    m_inventory->setVisible(!m_flow->isBasicMode());
    // An administrator with 0 products does not see this button; from 1 product on it shows.
    m_add->setVisible(m_flow->isAdmin() && m_flow->productCount() > 0);
    for (int i = 0; i < m_stockPills.size(); ++i)
        m_stockPills[i]->setSelected(m_flow->query().stock == kStockFilters[i]);
    m_categoryPill->setVisible(!m_flow->categories().isEmpty());
    m_categoryPill->setLabel(m_flow->categoryPillLabel());
    m_categoryPill->setSelected(m_flow->isCategoryPillSelected());
    m_sortPill->setSelected(m_flow->isSortPillSelected());
    m_table->refreshRole();
    m_content->sync();
}

} // namespace verallo
