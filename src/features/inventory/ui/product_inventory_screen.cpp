/*
 * Lays out one product's inventory page and redraws it from a ProductInventoryFlow that is a child
 * of the page. The constructor makes the fixed parts once, while the stock card and the movement
 * rows are emptied and filled again in place. The flow's changed signal runs refresh, which ends
 * in refreshMovements, and that one returns early when the rows on show still stand. The operation
 * buttons only open a dialog, so nothing here alters stock directly; the flow's next signal brings
 * the new figures.
 */
#include "features/inventory/ui/product_inventory_screen.h"

#include "app/errors/friendly_error.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/skeleton.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "core/money/money.h"
#include "features/inventory/data/stock_figures.h"
#include "features/inventory/ui/product_inventory_dialog.h"
#include "features/inventory/ui/stock_icons.h"
#include "features/inventory/ui/stock_rows.h"
#include "features/products/data/product_labels.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;

// The icon and the quantity share one colour, both chosen by texts.increase, so the direction of a
// movement is decided in movementRowTexts alone. The names feed the texts as well, which is why
// refreshMovements also compares them.
QWidget* movementRow(const Movement& movement, const std::map<QString, QString>& names) {
    const MovementRowTexts texts = movementRowTexts(movement, names);
    TextStyle quantityStyle = withWeight(appTextTheme().bodyLarge, 600);
    quantityStyle.color = texts.increase ? AppColors::success() : AppColors::danger();
    return stockRow({texts.increase ? stock_icons::increase : stock_icons::decrease, quantityStyle.color,
                     texts.title, texts.subtitle, texts.quantity, quantityStyle, texts.after, 56,
                     "movementRow"});
}

} // namespace

ProductInventoryScreen::ProductInventoryScreen(ProviderContainer& container, QString productId,
                                               QWidget* parent)
    : QWidget(parent), m_flow(new ProductInventoryFlow(container, std::move(productId), this)) {
    setObjectName(QStringLiteral("productInventoryScreen"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The page lies over the inventory list (or the product form): its arrow goes back there.
    m_back = new IconButton(stock_icons::back, 24, QStringLiteral("Atrás"));
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setFixedSize(48, 48);
    // The router is read at the click and not while the page is built; without one the arrow does
    // nothing. The lambda keeps the container's address, so the container has to outlive the page.
    connect(m_back, &QToolButton::clicked, this, [scope = &container] {
        if (Router* router = scope->read(routerProvider))
            router->pop();
    });
    m_title = new TextBlock(QString(), withWeight(text.titleLarge, 700), 2);
    m_title->setObjectName(QStringLiteral("title"));
    auto* titleBox = new QHBoxLayout;
    titleBox->setContentsMargins(8, 6, kSide, 0);
    titleBox->setSpacing(4);
    titleBox->addWidget(m_back);
    titleBox->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addLayout(titleBox);
    m_stockBox = new QVBoxLayout;
    m_stockBox->setContentsMargins(kSide, 0, kSide, 0);
    column->addLayout(m_stockBox);

    QPointer<ProductInventoryScreen> self(this);
    // Makes one callback per operation kind. Rights and busy state are tested again at the press,
    // because the buttons only reflect the flow as it was at the last refresh. The QPointer makes
    // a call that comes after the page is gone do nothing.
    const auto open = [self](StockOperationKind kind) {
        return [self, kind] {
            if (self && self->m_flow->isAdmin() && !self->m_flow->isBusy())
                openStockOperation(self, self->m_flow, kind);
        };
    };
    m_actions = new QWidget;
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(kSide, 0, kSide, 0);
    actions->setSpacing(8);
    m_entry =
        new KeyButton(KeyButtonSpec{QStringLiteral("Entrada de mercancía"), open(StockOperationKind::Entry),
                                    stock_icons::receive, KeyVariant::Primary, false, true});
    m_entry->setObjectName(QStringLiteral("entryButton"));
    actions->addWidget(m_entry);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    m_adjust = new KeyButton(KeyButtonSpec{
        QStringLiteral("Ajuste"), open(StockOperationKind::Adjustment), {}, KeyVariant::Quiet, false, true});
    m_adjust->setObjectName(QStringLiteral("adjustButton"));
    m_loss = new KeyButton(KeyButtonSpec{QStringLiteral("Merma"), open(StockOperationKind::Loss),
                                         stock_icons::loss, KeyVariant::Quiet, false, true});
    m_loss->setObjectName(QStringLiteral("lossButton"));
    pair->addWidget(m_adjust, 1);
    pair->addWidget(m_loss, 1);
    actions->addLayout(pair);
    column->addWidget(m_actions);

    m_movements = new QWidget;
    m_movements->setObjectName(QStringLiteral("movements"));
    m_rows = new QVBoxLayout(m_movements);
    m_rows->setContentsMargins(0, 4, 0, 12);
    m_rows->setSpacing(0);
    column->addWidget(verticalScroll(m_movements), 1);

    // The signal tells of later changes only, so the direct call draws what the flow holds at this
    // moment.
    connect(m_flow, &ProductInventoryFlow::changed, this, [this] { refresh(); });
    refresh();
}

void ProductInventoryScreen::refresh() {
    m_title->setText(m_flow->title());
    // The old card and m_stock go together, so the pointer does not outlast its card. While the
    // flow has no product, m_stock stays null and the box stays empty.
    clearStockLayout(m_stockBox);
    m_stock = nullptr;
    if (const std::optional<Product>& product = m_flow->product()) {
        const StockState state = stockStateOf(*product);
        // The icon tells Out from Low, but the colour does not: both pass the warning colour to
        // the card, and only Fine passes none.
        const VrIcon icon = state == StockState::Out   ? stock_icons::outOfStock
                            : state == StockState::Low ? stock_icons::lowStock
                                                       : stock_icons::inStock;
        m_stock = new StatCard(
            QStringLiteral("Existencias"),
            Money::qty(product->availableStock()) + QLatin1Char(' ') +
                unitLabel(product->row().unit, product->availableStock()),
            QStringLiteral("Servidor: ") + Money::qty(product->serverStock()) + QStringLiteral(" · mínimo ") +
                Money::qty(product->minStock()),
            state == StockState::Fine ? std::nullopt : std::optional<ThemeColor>(AppColors::warning()), icon);
        m_stock->setObjectName(QStringLiteral("stockCard"));
        m_stockBox->addWidget(m_stock);
    }
    // Whoever is not an administrator reads the page; recording is refused by the server anyway.
    m_actions->setVisible(m_flow->isAdmin());
    for (KeyButton* button : {m_entry, m_adjust, m_loss})
        button->setEnabled(!m_flow->isBusy());
    refreshMovements();
}

void ProductInventoryScreen::refreshMovements() {
    const AsyncValue<QList<Movement>>& movements = m_flow->movements();
    // Both the movements and the names must match to skip the drawing, since a name that arrives
    // later changes the rows' texts even when the movements are the same.
    if (m_drawn && *m_drawn == movements && m_drawnNames == m_flow->memberNames())
        return;
    // A reload keeps what was shown until its answer comes.
    if (movements.isLoading() && m_drawn && !m_drawn->isLoading())
        return;
    // Recorded only when something is drawn. On a first load the skeleton is recorded, then the
    // answer replaces it; a reload after that returns above and leaves the old answer here, so an
    // equal new answer costs no redraw.
    m_drawn = movements;
    m_drawnNames = m_flow->memberNames();
    clearStockLayout(m_rows);
    if (movements.isLoading()) {
        m_rows->addWidget(new SkeletonList(6));
    } else if (movements.hasError()) {
        m_rows->addWidget(new EmptyState(stock_icons::offline, friendlyError(movements.error())));
    } else if (movements.valueOrNull()->isEmpty()) {
        m_rows->addWidget(new EmptyState(stock_icons::inStock,
                                         QStringLiteral("Todavía no hay movimientos de este producto.")));
    } else {
        // Dividers go between rows and not around them: three movements give two dividers.
        bool first = true;
        for (const Movement& movement : *movements.valueOrNull()) {
            if (!first)
                m_rows->addWidget(stockDivider());
            first = false;
            m_rows->addWidget(movementRow(movement, m_drawnNames));
        }
    }
    // Takes up the spare height, so a short list stays at the top of the scroll area.
    m_rows->addStretch();
}

} // namespace verallo
