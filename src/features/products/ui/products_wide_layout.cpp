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
#include "features/tour/tour_target.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr StockFilter kStockFilters[] = {StockFilter::All, StockFilter::Low, StockFilter::Out};

} // namespace

ProductsWideLayout::ProductsWideLayout(ProductsListFlow* flow, ProductListModel* model,
                                       std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    setObjectName(QStringLiteral("productsWide"));
    m_inventory = new QPushButton(QStringLiteral("Inventario"));
    m_inventory->setObjectName(QStringLiteral("inventory"));
    m_inventory->setProperty("variant", QStringLiteral("text"));
    m_inventory->setIcon(glyphIcon(product_icons::inventory, 20, AppColors::accent()));
    m_inventory->setCursor(Qt::PointingHandCursor);
    connect(m_inventory, &QPushButton::clicked, this, [this] {
        if (m_flow)
            m_flow->openInventory();
    });
    m_add = new KeyButton({.label = QStringLiteral("Agregar producto"),
                           .onPressed =
                               [this] {
                                   if (m_flow)
                                       m_flow->openNew();
                               },
                           .icon = VrIcons::add,
                           .variant = KeyVariant::Primary,
                           .compact = true});
    m_add->setObjectName(QStringLiteral("addProduct"));
    m_add->setMinimumHeight(40);
    TourTarget::attach(m_add, QStringLiteral("prod.add"));
    m_header = new VrHeader(QStringLiteral("Mis productos"), flow->countSubtitle(), {m_inventory, m_add});

    auto* controls = new QWidget;
    auto* row = new FlowLayout(6, 8, controls);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setAccessibleName(QStringLiteral("Buscar productos"));
    m_search->setPlaceholderText(QStringLiteral("Buscar por nombre o código"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(300);
    // Dense: the controls row keeps to the height of the pills around it.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { padding: 7px 10px; }"));
    m_searchIcon = m_search->addAction(glyphIcon(VrIcons::search, 18, AppColors::secondaryLabel()),
                                       QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (m_flow)
            m_flow->setSearch(typed);
    });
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
    m_table = new ProductTable(flow, model, std::move(cache));
    m_table->setHeader(m_tableHeader);
    m_card = new VrTableCard(m_tableHeader, m_table);
    m_content = new ProductsContentStack(flow, m_card);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_header);
    column->addWidget(controls);
    column->addWidget(m_content, 1);

    setTabOrder(m_inventory, m_add);
    setTabOrder(m_add, m_search);

    connect(flow, &ProductsListFlow::queryChanged, this, [this] { refresh(); });
    connect(flow, &ProductsListFlow::listChanged, this, [this] { refresh(); });
    connect(flow, &ProductsListFlow::contextChanged, this, [this] { refresh(); });
    refresh();
}

VrPill* ProductsWideLayout::stockPill(const QString& label) const {
    for (VrPill* pill : m_stockPills)
        if (pill->label() == label)
            return pill;
    return nullptr;
}

void ProductsWideLayout::refresh() {
    if (!m_flow)
        return;
    if (m_search->text() != m_flow->query().search) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(m_flow->query().search);
    }
    m_header->setSubtitle(m_flow->countSubtitle());
    m_inventory->setVisible(!m_flow->isBasicMode());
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

void ProductsWideLayout::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        m_inventory->setIcon(glyphIcon(product_icons::inventory, 20, AppColors::accent()));
        m_searchIcon->setIcon(glyphIcon(VrIcons::search, 18, AppColors::secondaryLabel()));
    }
}

} // namespace verallo
