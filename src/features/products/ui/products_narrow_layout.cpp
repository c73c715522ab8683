/*
 * Lays out the products list for narrow windows and keeps it in step with the flow. The
 * constructor builds the fixed widgets, then the flow's three signals all lead to refresh(), which
 * reads the state again. Choices go the other way: a chip or menu entry calls a setter of the
 * flow, and the flow's signal brings the change back to the widgets. The category chips alone are
 * thrown away and made again, when the categories differ from those noted in m_chipCategories.
 */
#include "features/products/ui/products_narrow_layout.h"

#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_menu.h"
#include "core/providers.h"
#include "features/products/ui/product_card_list.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/products_list_flow.h"
#include "features/products/ui/products_list_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;

} // namespace

// The flow must be alive throughout construction; later uses go through the guarded m_flow.
// Widgets are made without a parent and get one when they are added to a layout or handed to their
// holder.
ProductsNarrowLayout::ProductsNarrowLayout(ProductsListFlow* flow, ProductListModel* model,
                                           std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    setObjectName(QStringLiteral("productsNarrow"));
    const AppTextTheme text = appTextTheme();

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(kSide, 8, 8, 4);
    bar->setSpacing(4);
    auto* title = new TextBlock(QStringLiteral("Mis productos"), withWeight(text.titleLarge, 700), 1);
    m_title = title;
    bar->addWidget(title, 1, Qt::AlignVCenter);
    m_inventory = makeInventoryButton(flow);
    bar->addWidget(m_inventory, 0, Qt::AlignVCenter);
    m_sortButton = new IconButton(product_icons::sort, 22, QStringLiteral("Ordenar y filtrar"));
    m_sortButton->setObjectName(QStringLiteral("sortMenuButton"));
    m_sortButton->setFixedSize(44, 44);
    connect(m_sortButton, &QToolButton::clicked, this, [this] {
        // Held in a QPointer, which turns null when the closed menu deletes itself, so
        // openedSortMenu() never returns a dangling menu.
        if (m_flow)
            m_sortMenu = openSortMenu(m_flow, m_sortButton);
    });
    bar->addWidget(m_sortButton, 0, Qt::AlignVCenter);

    m_intro =
        new ScreenIntro(QStringLiteral("productos"), product_icons::products, QStringLiteral("Productos"),
                        QStringLiteral("Aquí puedes agregar y organizar todo lo que vendes"),
                        QStringLiteral("crear-producto"));
    bindScreenIntro(m_intro, flow->container());

    m_search = makeProductSearchField(flow, 20);

    auto* chips = new QWidget;
    auto* chipsColumn = new QVBoxLayout(chips);
    // The drawer's padding lines its header's icon up with the search; the chips line up with its edges.
    chipsColumn->setContentsMargins(8, 0, 8, 0);
    chipsColumn->setSpacing(8);
    m_stockChips = new QWidget;
    auto* stockFlow = new FlowLayout(8, 8, m_stockChips);
    // The stock filters are a fixed set, so these chips are made once. Each gets a function that
    // compares its filter with the flow's query, rather than a selected state to be kept in step.
    for (StockFilter filter : {StockFilter::All, StockFilter::Low, StockFilter::Out}) {
        QPointer<ProductsListFlow> guarded(flow);
        stockFlow->addWidget(new ChoiceChip(
            stockFilterLabel(filter),
            [guarded, filter] { return guarded && guarded->query().stock == filter; },
            [guarded, filter] {
                if (guarded)
                    guarded->setStockFilter(filter);
            }));
    }
    chipsColumn->addWidget(m_stockChips);
    m_categoryChips = new QWidget;
    // Installs itself on m_categoryChips, which owns it. It stays empty until refresh() runs, and
    // rebuildCategoryChips() finds it again through layout().
    new FlowLayout(8, 8, m_categoryChips);
    chipsColumn->addWidget(m_categoryChips);
    // The side padding of 16 - 8 = 8 px and the chip column's own 8 px put the chips 16 px in, the
    // same as kSide.
    m_filters = new FilterDrawer(
        QStringLiteral("productos"), chips, flow->activeLabels(),
        [this] {
            if (m_flow)
                m_flow->clearFilters();
        },
        false, QMargins(kSide - 8, 0, kSide - 8, 0));

    m_cards = new ProductCardList(flow, model, std::move(cache));
    m_content = new ProductsContentStack(flow, m_cards);
    // The list scrolls in whatever room is left: held at the height of its tallest state, it squeezed the
    // open filters on a short window and was drawn over their last chips.
    m_content->setMinimumHeight(1);

    // A widget around the button rather than a bare layout: hiding it takes the margins away too
    // and leaves their room to the list.
    m_bottomBar = new QWidget;
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(kSide, 8, kSide, 12);
    m_add = makeAddProductButton(flow, false);
    bottom->addWidget(m_add);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    auto* introRow = new QVBoxLayout;
    introRow->setContentsMargins(kSide, 4, kSide, 0);
    introRow->addWidget(m_intro);
    column->addLayout(introRow);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kSide, 0, kSide, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(m_filters);
    auto* listRow = new QVBoxLayout;
    listRow->setContentsMargins(kSide, 4, kSide, 0);
    listRow->addWidget(m_content);
    // The only row with a stretch factor, so spare height goes to the list.
    column->addLayout(listRow, 1);
    column->addWidget(m_bottomBar);

    // setTabOrder() needs both widgets in the same window, so it comes after the layouts have
    // adopted them.
    setTabOrder(m_inventory, m_sortButton);
    setTabOrder(m_sortButton, m_search);

    connect(flow, &ProductsListFlow::queryChanged, this, [this] { refresh(); });
    connect(flow, &ProductsListFlow::listChanged, this, [this] { refresh(); });
    connect(flow, &ProductsListFlow::contextChanged, this, [this] { refresh(); });
    // No signal has come yet, so the first fill of the category chips, marks and visibility is
    // done by hand.
    refresh();
}

// Looks the chip up by object name, "chip:" and the label. Two chips with the same label cannot be
// told apart this way, and a category chip's pointer is good only until the next rebuild.
QPushButton* ProductsNarrowLayout::chip(const QString& label) const {
    return findChild<QPushButton*>(QStringLiteral("chip:") + label);
}

// Can be called at any time and repeatedly. The chips are rebuilt before they are synced so that
// new ones get their marks in the same pass.
void ProductsNarrowLayout::refresh() {
    if (!m_flow)
        return;
    m_inventory->setVisible(!m_flow->isBasicMode());
    rebuildCategoryChips();
    syncChips();
    m_filters->setActiveLabels(m_flow->activeLabels());
    // True only on a turn to the list, so typing a search that still finds something does not
    // replay the entrance.
    if (m_content->sync())
        m_cards->playEntrance();
    // Counts all products, not the visible ones: a search without matches keeps the button, while
    // an empty shop hides it because the admin's empty state has its own.
    m_bottomBar->setVisible(m_flow->isAdmin() && m_flow->productCount() > 0);
}

// Describes the wanted chips as a list of strings and rebuilds only when it differs from the last
// one. Category "c1" named "Bebidas" gives one string of id, separator and name; a product without
// a category adds a lone mark. A rename or a new order therefore rebuilds too.
void ProductsNarrowLayout::rebuildCategoryChips() {
    QStringList signature;
    for (const ProductCategory& category : m_flow->categories())
        signature << category.id + QLatin1Char('\x1f') + category.name;
    if (m_flow->anyWithoutCategory())
        signature << QStringLiteral("\x1e");
    // A click on a category chip comes back here through queryChanged. Without this return, the
    // chip would be deleted inside its own click handler, and each typed letter would rebuild the
    // row.
    if (signature == m_chipCategories)
        return;
    m_chipCategories = signature;
    auto* layout = static_cast<FlowLayout*>(m_categoryChips->layout());
    // takeAt() hands over the layout item but not its widget, so both have to be deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without categories the row is hidden, even when there are products without one, as there
    // would be nothing to choose between.
    m_categoryChips->setVisible(!m_flow->categories().isEmpty());
    if (m_flow->categories().isEmpty())
        return;
    QPointer<ProductsListFlow> guarded(m_flow);
    // Stores `value` in both callbacks. An absent value and an empty string compare unequal, so
    // "Todas" and "Sin categoría" are never marked together.
    const auto add = [&](const QString& label, std::optional<QString> value) {
        layout->addWidget(new ChoiceChip(
            label, [guarded, value] { return guarded && guarded->query().category == value; },
            [guarded, value] {
                if (guarded)
                    guarded->setCategoryFilter(value);
            }));
    };
    add(QStringLiteral("Todas"), std::nullopt);
    for (const ProductCategory& category : m_flow->categories())
        add(category.name, category.id);
    if (m_flow->anyWithoutCategory())
        add(QStringLiteral("Sin categoría"), QString());
    // Made once the categories are known, the chips would come after the list to Tab: they follow the
    // stock chips.
    QList<QWidget*> chips;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* chip = layout->itemAt(i)->widget())
            chips << chip;
    // last() needs a non-empty list: the constructor makes the three stock chips before the first
    // refresh().
    chainAfter(m_stockChips->findChildren<QPushButton*>().last(), chips);
}

// Has the chips of both rows take their marks from the flow again. The cast passes over buttons
// that are not choice chips.
void ProductsNarrowLayout::syncChips() {
    for (QWidget* holder : {m_stockChips, m_categoryChips})
        for (QPushButton* button : holder->findChildren<QPushButton*>())
            if (auto* chip = dynamic_cast<ChoiceChip*>(button))
                chip->sync();
}

void ProductsNarrowLayout::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The chips' check glyph is drawn in the colour of the theme of the moment.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        syncChips();
}

} // namespace verallo
