/*
 * Shows the inventory in two forms, a narrow list of cards and a wide table, and switches between
 * them by width. Both pages read one `InventoryScreenFlow`, which holds the products, the filter
 * and the user's rights; presses go to the flow, and its `changed` signal makes the form in use
 * refresh. Rows are made in portions as the list is scrolled and are reused between refreshes by
 * `KeptRows`. The pages are built without figures, so `refresh` must run before one is shown.
 */
#include "features/inventory/ui/inventory_screen.h"

#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/rows_as_reached.h"
#include "app/ui/screen_intro.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"
#include "app/ui/width_switch.h"
#include "core/money/money.h"
#include "features/inventory/ui/inventory_metric.h"
#include "features/inventory/ui/inventory_screen_value.h"
#include "features/inventory/ui/stock_icons.h"
#include "features/inventory/ui/stock_rows.h"
#include "features/inventory/ui/stock_status.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/product_labels.h"
#include "features/products/ui/product_thumb.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace verallo {

namespace {

constexpr int kSide = 16;
// The chips and the pills are both made in this order.
constexpr InventoryFilter kFilters[] = {InventoryFilter::All, InventoryFilter::Low, InventoryFilter::Out};

// Low and out share the warning colour; the text of the state tells them apart.
bool warns(const Product& product) {
    return stockStateOf(product) != StockState::Fine;
}

// Callers ask for this text only when the pending quantity is above 0.
QString pendingText(const Product& product) {
    return Money::qty(product.pending()) + QStringLiteral(" en ventas sin sincronizar");
}

QWidget* glyph(VrIcon icon, int size, const ThemeColor& color) {
    auto* line = new TextLine(icon.text(), VrIcons::font(size), color);
    // The width is fixed at 10 more than the icon's size, so the 18 arrow of a card takes 28 and
    // the 16 one of a table row takes 26.
    line->setFixedWidth(size + 10);
    return line;
}

// `expand`: the button stretches to the width it is given (the narrow form) instead of keeping its own.
KeyButton* button(const QString& label, KeyVariant variant, VrIcon icon, std::function<void()> onPressed,
                  const char* name, bool expand = false) {
    auto* key = new KeyButton(KeyButtonSpec{label, std::move(onPressed), icon, variant, false, expand});
    key->setObjectName(QLatin1String(name));
    return key;
}

// The button appears only when the flow offers a new product; otherwise the message stands alone.
// The flow is held by a guarded pointer because the press may come when it is already gone.
QWidget* emptyState(InventoryScreenFlow* flow) {
    QPointer<InventoryScreenFlow> guarded(flow);
    std::optional<QString> action;
    if (flow->offersNewProduct())
        action = QStringLiteral("Agregar producto");
    auto* empty = new EmptyState(stock_icons::inStock, flow->emptyMessage(), action, [guarded] {
        if (guarded)
            guarded->openNewProduct();
    });
    empty->setObjectName(QStringLiteral("inventoryEmpty"));
    return empty;
}

// Enough rows to fill the tallest window, and as many again each time a list is scrolled near its end.
constexpr qsizetype kRowsAtOnce = 40;

// One key per filter, so `RowsAsReached` can tell the lists apart when it is asked for a limit.
QString filterKey(InventoryFilter filter) {
    return QString::number(int(filter));
}

// The rows of one layout, kept by product: a refresh makes only the rows of products new to the list or
// changed since, and the others keep their widgets (and the focus on them).
template <typename Row> class KeptRows {
public:
    using Make = std::function<Row*(const Product&)>;

    // The rows of the products `flow` shows, in order, as far as `reach` lets them be made; the rows of
    // products no longer listed are hidden and go at the next turn of the event loop (the press that led
    // here may still be running in one of them).
    std::vector<Row*> update(const InventoryScreenFlow& flow, RowsAsReached& reach, const Make& make) {
        const QList<Product>& shown = flow.shown();
        // The limit is asked with the list's size because first() must not be given more than the
        // list holds. With 100 products and a limit of 40, 40 rows are made.
        const QList<Product> products = shown.first(reach.limitFor(filterKey(flow.filter()), shown.size()));
        const bool admin = flow.isAdmin();
        // The new set is built apart from the old one: a reused row moves from `m_rows` to `next`,
        // so what is left in `m_rows` after the loop is what has to go.
        std::map<QString, Kept> next;
        std::vector<Row*> rows;
        rows.reserve(size_t(products.size()));
        for (const Product& product : products) {
            auto kept = m_rows.find(product.id());
            Row* row = nullptr;
            // A row can be reused while its widget still exists and it was made from an equal
            // product for the same right. The right counts because the arrow and the tap are
            // decided when the row is made; without this test, a user who gained or lost the admin
            // right would keep the old rows.
            if (kept != m_rows.end() && kept->second.row && kept->second.product == product &&
                kept->second.admin == admin) {
                row = kept->second.row;
                m_rows.erase(kept);
            } else {
                // A changed product also gets a new row; its old entry stays in `m_rows` and is
                // removed below.
                row = make(product);
            }
            next.insert_or_assign(product.id(), Kept{product, admin, row});
            rows.push_back(row);
        }
        for (auto& [id, gone] : m_rows) {
            // The pointer is empty when the widget was already destroyed elsewhere, for example
            // with its parent.
            if (gone.row) {
                // deleteLater acts only later, so without hiding it the old row would stay visible
                // until then.
                gone.row->hide();
                gone.row->deleteLater();
            }
        }
        m_rows = std::move(next);
        return rows;
    }

private:
    // What a row was made from, kept as a copy to compare with the product of the next refresh,
    // beside a pointer that empties itself if the widget is destroyed.
    struct Kept {
        Product product;
        bool admin;
        QPointer<Row> row;
    };
    std::map<QString, Kept> m_rows;
};

// One product as a card of the narrow list.
KeyCard* narrowRow(InventoryScreenFlow* flow, const Product& product,
                   std::shared_ptr<ProductImageCache> cache) {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new ProductThumb(product.name(), product.row().imageUrl, std::nullopt, 48, 12, cache), 0,
                   Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new TextBlock(product.name(), text.bodyLarge, 2));
    column->addWidget(new StockStatus(stockStateOf(product)));
    QString minimum = QStringLiteral("Mínimo ") + Money::qty(product.minStock());
    // The pending sales join the minimum on one line, as in "Mínimo 5 · 2 en ventas sin
    // sincronizar"; with nothing pending the line ends after the minimum.
    if (product.pending().sign() > 0)
        minimum += QStringLiteral(" · ") + pendingText(product);
    auto* minimumLine = new TextBlock(minimum, text.bodySmall, 2);
    minimumLine->setObjectName(QStringLiteral("minimumLine"));
    column->addWidget(minimumLine);
    row->addLayout(column, 1);
    auto* figure = new QVBoxLayout;
    figure->setSpacing(0);
    TextStyle quantityStyle = text.titleLarge;
    if (warns(product))
        quantityStyle.color = AppColors::warning();
    figure->addWidget(new TextBlock(Money::qty(product.availableStock()), quantityStyle, 1, Qt::AlignRight));
    figure->addWidget(new TextBlock(unitLabel(product.row().unit, product.availableStock()), text.bodySmall,
                                    1, Qt::AlignRight));
    row->addLayout(figure);
    std::function<void()> onTap;
    // The arrow and the tap come together: for anybody but an admin the card shows no arrow and
    // `onTap` stays empty, so it does nothing.
    if (flow->isAdmin()) {
        row->addWidget(glyph(stock_icons::open, 18, AppColors::secondaryLabel()), 0, Qt::AlignVCenter);
        QPointer<InventoryScreenFlow> guarded(flow);
        // The id is copied into the callback because `product` is a reference that need not
        // outlive this call.
        onTap = [guarded, id = product.id()] {
            if (guarded)
                guarded->openProduct(id);
        };
    }
    // The card's padding adds 12 above and 12 below, so a content of at least 40 makes a card of
    // at least 64.
    content->setMinimumHeight(64 - 24);
    auto* card = new KeyCard(content, std::move(onTap), QMargins(12, 12, 12, 12),
                             QMargins(kSide, 4, kSide, 4), product.name());
    // The product id in the name lets one row be found among the others.
    card->setObjectName(QStringLiteral("inventoryRow:") + product.id());
    return card;
}

// The header and the rows take this same list, so their columns line up. The cells of `wideRow`
// must follow its order, one for each column.
const std::vector<VrCol>& wideColumns() {
    static const std::vector<VrCol> columns{{QStringLiteral("Producto"), 5, std::nullopt},
                                            {QStringLiteral("Estado"), 3, std::nullopt},
                                            {QStringLiteral("Mínimo"), 2, std::nullopt, true},
                                            {QStringLiteral("Existencias"), 3, std::nullopt, true}};
    return columns;
}

VrTableRow* wideRow(InventoryScreenFlow* flow, const Product& product,
                    std::shared_ptr<ProductImageCache> cache) {
    const AppTextTheme text = appTextTheme();
    auto* name = new QWidget;
    auto* nameRow = new QHBoxLayout(name);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(10);
    nameRow->addWidget(new ProductThumb(product.name(), product.row().imageUrl, std::nullopt, 34, 12, cache),
                       0, Qt::AlignVCenter);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(0);
    // This stretch and the one after the texts centre the name in the row's height, with or
    // without the pending line.
    nameColumn->addStretch();
    nameColumn->addWidget(new TextBlock(product.name(), withWeight(text.bodyMedium, 600), 1));
    if (product.pending().sign() > 0)
        nameColumn->addWidget(new TextBlock(pendingText(product), text.bodySmall, 1));
    nameColumn->addStretch();
    nameRow->addLayout(nameColumn, 1);

    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(new StockStatus(stockStateOf(product)), 0, Qt::AlignVCenter);
    statusRow->addStretch();

    TextStyle minimumStyle = text.bodyMedium;
    minimumStyle.color = AppColors::secondaryLabel();
    TextStyle stockStyle = withWeight(text.bodyMedium, 700);
    if (warns(product))
        stockStyle.color = AppColors::warning();
    VrTableRowSpec spec;
    spec.columns = wideColumns();
    spec.cells = {name, status,
                  new TextBlock(Money::qty(product.minStock()), minimumStyle, 1, Qt::AlignRight),
                  new TextBlock(Money::qty(product.availableStock()) + QLatin1Char(' ') +
                                    unitLabel(product.row().unit, product.availableStock()),
                                stockStyle, 1, Qt::AlignRight)};
    spec.semanticLabel = product.name();
    // The trailing widget is given to everybody and merely stays empty without the admin right, so
    // rows have the same parts for both kinds of user.
    spec.trailing = new QWidget;
    if (flow->isAdmin()) {
        auto* arrow = new QHBoxLayout(spec.trailing);
        arrow->setContentsMargins(0, 0, 0, 0);
        arrow->addWidget(glyph(stock_icons::open, 16, AppColors::secondaryLabel()), 0, Qt::AlignCenter);
        QPointer<InventoryScreenFlow> guarded(flow);
        // Set only for an admin, like the arrow; otherwise the row has no tap action.
        spec.onTap = [guarded, id = product.id()] {
            if (guarded)
                guarded->openProduct(id);
        };
    }
    auto* row = new VrTableRow(std::move(spec));
    row->setObjectName(QStringLiteral("inventoryRow:") + product.id());
    return row;
}

// The narrow form: title, intro, figures, the admin's actions, the filter panel, the cards and, at the
// bottom, "Recibir mercancía".
class NarrowPage : public QWidget {
public:
    // Builds the widgets once and leaves figures and rows to `refresh`. The `back` button comes
    // from the screen, which also decides when it shows; the page just gives it a place before the
    // title.
    NarrowPage(InventoryScreenFlow* flow, std::shared_ptr<ProductImageCache> cache, QWidget* back)
        : m_flow(flow), m_cache(std::move(cache)) {
        setObjectName(QStringLiteral("inventoryNarrow"));
        const AppTextTheme text = appTextTheme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* title = new TextBlock(QStringLiteral("Inventario"), withWeight(text.titleLarge, 700), 1);
        auto* titleBox = new QHBoxLayout;
        titleBox->setContentsMargins(kSide, 12, kSide, 4);
        titleBox->setSpacing(4);
        titleBox->addWidget(back);
        titleBox->addWidget(title, 1);
        column->addLayout(titleBox);

        auto* fixed = new QVBoxLayout;
        fixed->setContentsMargins(kSide, 4, kSide, 4);
        fixed->setSpacing(8);
        auto* intro = new ScreenIntro(
            QStringLiteral("inventario"), stock_icons::inStock, QStringLiteral("Inventario"),
            QStringLiteral("Aquí ves cuánto te queda de cada producto. Los que se están acabando salen en "
                           "«Inventario bajo» y los que ya no tienes en «Agotados»."),
            QStringLiteral("stock-bajo"));
        bindScreenIntro(intro, flow->container());
        fixed->addWidget(intro);
        m_products = new StatCard(QStringLiteral("Productos"), QString());
        m_units = new StatCard(QStringLiteral("Unidades"), QString());
        auto* stats = new QHBoxLayout;
        stats->setSpacing(8);
        stats->addWidget(m_products, 1);
        stats->addWidget(m_units, 1);
        fixed->addLayout(stats);
        m_value = new InventoryValueCard(flow->container(), QStringLiteral("Valor del inventario (a costo)"),
                                         InventoryValueCard::Look::FigureCard);
        fixed->addWidget(m_value);
        // Both actions sit in one widget, so `refresh` shows or hides them together and the layout
        // closes the gap.
        m_adminActions = new QWidget;
        auto* actions = new QHBoxLayout(m_adminActions);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(8);
        // The callbacks hold the flow through this guarded pointer instead of the page, so a press
        // after the flow has gone does nothing.
        QPointer<InventoryScreenFlow> guarded(flow);
        actions->addWidget(button(
                               QStringLiteral("Contar"), KeyVariant::Quiet, stock_icons::count,
                               [guarded] {
                                   if (guarded)
                                       guarded->openCount();
                               },
                               "countButton", true),
                           1);
        actions->addWidget(button(
                               QStringLiteral("Mermas"), KeyVariant::Quiet, stock_icons::loss,
                               [guarded] {
                                   if (guarded)
                                       guarded->openWaste();
                               },
                               "wasteButton", true),
                           1);
        fixed->addWidget(m_adminActions);

        auto* chips = new QWidget;
        auto* chipFlow = new FlowLayout(8, 8, chips);
        for (InventoryFilter filter : kFilters) {
            auto* chip = new ChoiceChip(
                flow->filterLabel(filter, false),
                [guarded, filter] { return guarded && guarded->filter() == filter; },
                [guarded, filter] {
                    if (guarded)
                        guarded->setFilter(filter);
                });
            m_chips.push_back({chip, filter});
            chipFlow->addWidget(chip);
        }
        m_drawer = new FilterDrawer(
            QStringLiteral("inventario"), chips, {},
            [guarded] {
                // Clearing the drawer means going back to All, the filter that keeps every active
                // product.
                if (guarded)
                    guarded->setFilter(InventoryFilter::All);
            },
            flow->cameWithFilter());
        fixed->addWidget(m_drawer);
        column->addLayout(fixed);

        m_list = new QWidget;
        m_rows = new QVBoxLayout(m_list);
        m_rows->setContentsMargins(0, 4, 0, 12);
        m_rows->setSpacing(0);
        auto* scroll = verticalScroll(m_list);
        scroll->setObjectName(QStringLiteral("inventoryList"));
        column->addWidget(scroll, 1);
        // Scrolling near the end calls `showRows` alone: more rows are needed, but the figures and
        // filters have not changed. The distance, 4 * 64 or 256, is four cards of the least
        // height.
        m_reach = new RowsAsReached(scroll, kRowsAtOnce, 4 * 64, [this] { showRows(); });

        m_receive = button(
            QStringLiteral("Recibir mercancía"), KeyVariant::Primary, stock_icons::receive,
            [guarded] {
                if (guarded)
                    guarded->openReceive();
            },
            "receiveButton", true);
        auto* bottom = new QVBoxLayout;
        bottom->setContentsMargins(kSide, 8, kSide, 12);
        bottom->addWidget(m_receive);
        column->addLayout(bottom);
    }

    // Brings the whole page in line with the flow. It may be called at any time, since it reads
    // everything anew and does not depend on what changed.
    void refresh() {
        if (!m_flow)
            return;
        // The figures cover all active products, so they stay the same when the filter changes.
        const InventoryFigures& figures = m_flow->figures();
        m_products->setValue(QString::number(figures.products));
        m_units->setValue(Money::qty(figures.units));
        // The value card gets the active products, not the filtered ones, together with the admin
        // right.
        m_value->setProducts(m_flow->active(), m_flow->isAdmin());
        m_adminActions->setVisible(m_flow->isAdmin());
        m_receive->setVisible(m_flow->mayReceive());
        for (auto& [chip, filter] : m_chips) {
            chip->setText(m_flow->filterLabel(filter, false));
            chip->sync();
        }
        // The list stays empty for All, so the drawer names no active filter then.
        QStringList labels;
        if (m_flow->filter() == InventoryFilter::Low)
            labels << QStringLiteral("Inventario bajo");
        else if (m_flow->filter() == InventoryFilter::Out)
            labels << QStringLiteral("Agotados");
        m_drawer->setActiveLabels(labels);
        showRows();
    }

private:
    // Runs from `refresh` and from `m_reach`, so it must be repeatable: it takes everything out of
    // the layout and puts it back.
    void showRows() {
        if (!m_flow)
            return;
        // The rows are settled before the layout is emptied; those that go are already hidden, and
        // taking an item out of the layout does not delete its widget.
        const std::vector<KeyCard*> rows = m_kept.update(*m_flow, *m_reach, [this](const Product& product) {
            return narrowRow(m_flow, product, m_cache);
        });
        // The kept rows are taken out and put back in the new order; only the empty state is remade.
        while (QLayoutItem* item = m_rows->takeAt(0))
            delete item;
        // Hidden first because deletion waits for the event loop, which also lets a press on its
        // own button finish.
        if (m_empty) {
            m_empty->hide();
            m_empty->deleteLater();
        }
        // The message comes from the flow, so the empty state is built anew instead of kept with
        // an old text.
        if (m_flow->shown().isEmpty()) {
            m_empty = emptyState(m_flow);
            m_rows->addWidget(m_empty);
        }
        QList<QWidget*> stops;
        // Adding a kept row again just sets its place in the layout; it remains the same widget,
        // with its focus.
        for (KeyCard* row : rows) {
            m_rows->addWidget(row);
            stops << row;
        }
        // Keeps a short list at the top instead of spreading its cards. The loop above removed the
        // stretch of the time before, so they do not pile up.
        m_rows->addStretch();
        // Rows made later would come last in the order of Tab: they go in list order after the filters.
        chainAfter(m_drawer, stops);
    }

private:
    QPointer<InventoryScreenFlow> m_flow;
    std::shared_ptr<ProductImageCache> m_cache;
    StatCard* m_products;
    StatCard* m_units;
    InventoryValueCard* m_value;
    QWidget* m_adminActions;
    std::vector<std::pair<ChoiceChip*, InventoryFilter>> m_chips;
    FilterDrawer* m_drawer;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    RowsAsReached* m_reach;
    KeptRows<KeyCard> m_kept;
    // A guarded pointer, because the empty state is deleted later by the event loop and must not
    // be touched after that.
    QPointer<QWidget> m_empty;
    KeyButton* m_receive;
};

// The wide form: heading with the actions, the metrics, the pills and the table.
class WidePage : public QWidget {
public:
    // Builds the table form with the same actions and callbacks as the narrow one. `m_card` and
    // `m_emptyBox` are both added with stretch 1, and `refresh` shows one of them at a time, so
    // whichever shows takes the free height.
    WidePage(InventoryScreenFlow* flow, std::shared_ptr<ProductImageCache> cache, QWidget* back)
        : m_flow(flow), m_cache(std::move(cache)) {
        setObjectName(QStringLiteral("inventoryWide"));
        QPointer<InventoryScreenFlow> guarded(flow);
        m_count = button(
            QStringLiteral("Contar"), KeyVariant::Quiet, stock_icons::count,
            [guarded] {
                if (guarded)
                    guarded->openCount();
            },
            "countButton");
        m_waste = button(
            QStringLiteral("Mermas"), KeyVariant::Quiet, stock_icons::loss,
            [guarded] {
                if (guarded)
                    guarded->openWaste();
            },
            "wasteButton");
        m_receive = button(
            QStringLiteral("Recibir mercancía"), KeyVariant::Primary, stock_icons::receive,
            [guarded] {
                if (guarded)
                    guarded->openReceive();
            },
            "receiveButton");
        auto* header = new VrHeader(QStringLiteral("Inventario"), {}, {m_count, m_waste, m_receive});

        auto* metrics = new QWidget;
        auto* metricRow = new QHBoxLayout(metrics);
        metricRow->setContentsMargins(0, 0, 0, 0);
        metricRow->setSpacing(12);
        // Used only inside this constructor, so capturing by reference is enough. It returns the
        // metric, not its card, because the metric is what `refresh` sets.
        const auto addMetric = [&](const QString& caption) {
            auto* metric = new InventoryMetric(caption);
            metricRow->addWidget(InventoryMetric::onCard(metric), 1);
            return metric;
        };
        m_products = addMetric(QStringLiteral("Productos"));
        m_units = addMetric(QStringLiteral("Unidades"));
        m_low = addMetric(QStringLiteral("Inventario bajo"));
        m_out = addMetric(QStringLiteral("Agotados"));
        m_value = new InventoryValueCard(flow->container(), QStringLiteral("Valor a costo"),
                                         InventoryValueCard::Look::Metric);
        metricRow->addWidget(m_value, 1);

        auto* pills = new QWidget;
        // Kept so that `showRows` can place the rows after the pills in the order of Tab.
        m_pillsBox = pills;
        auto* pillRow = new FlowLayout(6, 8, pills);
        for (InventoryFilter filter : kFilters) {
            // Unlike a chip, a pill is told its state: the value given here holds until `refresh`
            // sets it again.
            auto* pill = new VrPill(flow->filterLabel(filter), flow->filter() == filter, [guarded, filter] {
                if (guarded)
                    guarded->setFilter(filter);
            });
            m_pills.push_back({pill, filter});
            pillRow->addWidget(pill);
        }

        m_tableHeader = new VrTableHeader(wideColumns(), 28);
        m_rows = new VrRowList;
        // The distance is 4 * 52, or 208, smaller than the cards' 256 because table rows are
        // lower.
        m_reach = new RowsAsReached(m_rows, kRowsAtOnce, 4 * 52, [this] { showRows(); });
        m_card = new VrTableCard(m_tableHeader, m_rows);
        m_card->setObjectName(QStringLiteral("inventoryTable"));
        m_emptyBox = new QWidget;
        m_emptyLayout = new QVBoxLayout(m_emptyBox);
        m_emptyLayout->setContentsMargins(0, 0, 0, 0);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kSide, 12, kSide, kSide);
        column->setSpacing(12);
        auto* headerRow = new QHBoxLayout;
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->setSpacing(4);
        headerRow->addWidget(back);
        headerRow->addWidget(header, 1);
        column->addLayout(headerRow);
        column->addWidget(metrics);
        column->addWidget(pills);
        column->addWidget(m_card, 1);
        column->addWidget(m_emptyBox, 1);
    }

    // Sets the buttons, metrics and pills, then the rows, and last decides between the table and
    // the empty state.
    void refresh() {
        if (!m_flow)
            return;
        const InventoryFigures& figures = m_flow->figures();
        m_count->setVisible(m_flow->isAdmin());
        m_waste->setVisible(m_flow->isAdmin());
        m_receive->setVisible(m_flow->mayReceive());
        m_products->set(QString::number(figures.products), false);
        m_units->set(Money::qty(figures.units), false);
        // The warning colour depends on the count, so 0 low products show in the normal colour and
        // 1 is enough to change it.
        m_low->set(QString::number(figures.low), figures.low > 0);
        m_out->set(QString::number(figures.out), figures.out > 0);
        m_value->setProducts(m_flow->active(), m_flow->isAdmin());
        for (auto& [pill, filter] : m_pills) {
            pill->setLabel(m_flow->filterLabel(filter));
            pill->setSelected(m_flow->filter() == filter);
        }
        // Runs for an empty list too: the table then gets no rows, and the old ones do not come
        // back when it is shown again.
        showRows();
        // Whatever empty state was there is removed first, so repeated refreshes do not stack
        // several of them.
        clearStockLayout(m_emptyLayout);
        const bool empty = m_flow->shown().isEmpty();
        if (empty)
            m_emptyLayout->addWidget(
                new KeyCard(emptyState(m_flow), {}, QMargins(12, 12, 12, 12), QMargins()));
        // Exactly one of the two shows, the table or the box with the empty state.
        m_card->setVisible(!empty);
        m_emptyBox->setVisible(empty);
    }

private:
    // Also called alone by `m_reach` when more rows are due; that does not change whether the list
    // is empty, so the choice of table or empty state stays in `refresh`.
    void showRows() {
        if (!m_flow)
            return;
        const std::vector<VrTableRow*> rows = m_kept.update(
            *m_flow, *m_reach, [this](const Product& product) { return wideRow(m_flow, product, m_cache); });
        // The table gets the complete list in order, kept and new rows alike, not just the
        // additions.
        m_rows->setRows(rows);
        // Rows made later would come last in the order of Tab: they go in list order after the filters.
        chainAfter(m_pillsBox, QList<QWidget*>(rows.begin(), rows.end()));
    }

    QPointer<InventoryScreenFlow> m_flow;
    std::shared_ptr<ProductImageCache> m_cache;
    KeyButton* m_count;
    KeyButton* m_waste;
    KeyButton* m_receive;
    InventoryMetric* m_products;
    InventoryMetric* m_units;
    InventoryMetric* m_low;
    InventoryMetric* m_out;
    InventoryValueCard* m_value;
    std::vector<std::pair<VrPill*, InventoryFilter>> m_pills;
    QWidget* m_pillsBox;
    VrTableHeader* m_tableHeader;
    VrRowList* m_rows;
    RowsAsReached* m_reach;
    // Each page has its own kept rows, since a widget cannot stand in both layouts.
    KeptRows<VrTableRow> m_kept;
    VrTableCard* m_card;
    QWidget* m_emptyBox;
    QVBoxLayout* m_emptyLayout;
};

} // namespace

// Creates the flow before the pages, which read it while they are built, and gives both pages the
// same image cache.
InventoryScreen::InventoryScreen(ProviderContainer& container, std::optional<QString> filterParam,
                                 InventoryNavigation navigation, QWidget* parent)
    : QWidget(parent),
      m_flow(new InventoryScreenFlow(container, std::move(filterParam), std::move(navigation), this)) {
    setObjectName(QStringLiteral("inventoryScreen"));
    std::shared_ptr<ProductImageCache> cache = container.read(productImageCacheProvider);
    // Called once per page because a button can have only one place. The buttons start hidden and
    // are collected in `m_backs`, so `showEvent` can set them together.
    const auto backArrow = [this] {
        auto* back = new IconButton(stock_icons::back, 24, QStringLiteral("Atrás"));
        back->setObjectName(QStringLiteral("back"));
        back->setFixedSize(48, 48);
        back->hide();
        connect(back, &QToolButton::clicked, this, [this] { goBackFrom(this); });
        m_backs.push_back(back);
        return back;
    };
    auto* narrow = new NarrowPage(m_flow, cache, backArrow());
    auto* wide = new WidePage(m_flow, cache, backArrow());
    // The switch refreshes the form it turns to. This is needed because `changed` refreshes just
    // the one in use, so the other may be behind by several changes.
    m_switch = new WidthSwitch(
        narrow, wide, kWideFrom, [](QWidget*) -> QWidget* { return nullptr; },
        [narrow, wide](QWidget* layout) {
            if (layout == wide)
                wide->refresh();
            else
                narrow->refresh();
        });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switch);
    // Refreshing one form per change spares building rows nobody sees; the switch catches the
    // other up.
    connect(m_flow, &InventoryScreenFlow::changed, this, [this, narrow, wide] {
        if (isWide())
            wide->refresh();
        else
            narrow->refresh();
    });
    // Both forms are filled once at the start, so neither begins with blank figures, whichever the
    // width calls for.
    narrow->refresh();
    wide->refresh();
}

bool InventoryScreen::isWide() const {
    return m_switch->isWide();
}

// Asks isHidden(), the button's own flag, and not isVisible(): the first button belongs to the
// narrow page, and isVisible() would be false whenever the wide one is shown. Both buttons are set
// together, so one answers for both.
bool InventoryScreen::hasWayBack() const {
    return !m_backs.empty() && !m_backs.front()->isHidden();
}

// Decides on each showing, not in the constructor, because the same screen can be the root at one
// time and lie over another page at another.
void InventoryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened over another page (from the hub, the dashboard, the products), it closes back to it; as the
    // root of its branch there is nothing below to go back to.
    const Router* router = Router::showing(this);
    // There must be a router, this screen must be its current one and something must lie below; if
    // any of these fails, the arrows stay hidden.
    const bool over = router && router->currentScreen() == this && router->canPop();
    for (IconButton* back : m_backs)
        back->setVisible(over);
}

// The back key works exactly when the arrow is offered. Without a way back it goes to QWidget with
// the other keys, which leaves it to the parent widgets.
void InventoryScreen::keyPressEvent(QKeyEvent* event) {
    if (hasWayBack() && isBackRequest(event)) {
        goBackFrom(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace verallo
