#include "features/sales/ui/new_sale_screen.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/open_location.h"
#include "app/shortcuts/app_shortcuts.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/theme_font.h"
#include "app/theme/vr_icons.h"
#include "app/ui/celebrations.h"
#include "app/ui/dialog_card.h"
#include "app/ui/empty_state.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/no_internet_band.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/printing/ui/print_receipt.h"
#include "features/products/data/product_image_cache.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/cart_bar.h"
#include "features/sales/ui/cart_bar_slot.h"
#include "features/sales/ui/checkout_sheet.h"
#include "features/sales/ui/fly_to_cart.h"
#include "features/sales/ui/number_dialog.h"
#include "features/sales/ui/product_card.h"
#include "features/sales/ui/product_grid.h"
#include "features/sales/ui/product_tile.h"
#include "features/sales/ui/sale_icons.h"
#include "features/sales/ui/sale_search_field.h"
#include "features/sales/ui/sale_tips_overlay.h"
#include "features/sales/ui/sale_undo_bar.h"
#include "features/sales/ui/ticket_panel.h"
#include "features/sales/ui/ticket_panel_slot.h"
#include "features/scanner/ui/scanner_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kChipRow = 44;
constexpr int kQuickWide = 56;
constexpr int kQuickNarrow = 68;
constexpr std::chrono::milliseconds kUndoBar{3000};
constexpr std::chrono::milliseconds kNoticeBar{4000};
constexpr std::chrono::milliseconds kUndoResultBar{4000};

// The dialogs of a screen that may be gone by the time they are asked for.
QCoro::Task<std::optional<Decimal>> askOver(QPointer<QWidget> context, QString title, QString initial,
                                            bool money) {
    if (!context)
        co_return std::nullopt;
    co_return co_await askNumber(context.data(), title, initial, money);
}

QCoro::Task<std::optional<QString>> scanOver(QPointer<QWidget> context, ProviderContainer* container) {
    if (!context)
        co_return std::nullopt;
    co_return co_await scanBarcode(context.data(), *container);
}

// A row that keeps the width its content asks for, so that the scroll area around it scrolls.
QWidget* fixedRow(QHBoxLayout*& row, int spacing) {
    auto* content = new QWidget;
    row = new QHBoxLayout(content);
    row->setContentsMargins(kSide, 0, kSide, 0);
    row->setSpacing(spacing);
    row->setSizeConstraint(QLayout::SetFixedSize);
    return content;
}

} // namespace

NewSaleScreen::NewSaleScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_controller(new NewSaleController(container, this)),
      m_checkout(new CheckoutFlow(container, this)) {
    setObjectName(QStringLiteral("newSaleScreen"));
    const QPointer<QWidget> self(this);
    m_controller->setAskNumber([self](QString title, QString initial, bool money) {
        return askOver(self, std::move(title), std::move(initial), money);
    });
    m_controller->setScanCode([self, scope = &container] { return scanOver(self, scope); });
    build();

    connect(m_controller, &NewSaleController::listChanged, this, [this] { refreshList(); });
    connect(m_controller, &NewSaleController::cartChanged, this, [this] { refreshCart(); });
    connect(m_controller, &NewSaleController::changed, this, [this] { refreshContext(); });
    connect(m_checkout, &CheckoutFlow::changed, this, [this] { refreshCart(); });
    connect(m_controller, &NewSaleController::productAdding, this,
            [this](const QString& productId) { flyToCartFrom(productId); });
    connect(this, &NewSaleScreen::checkoutRequested, this,
            [this] { fireAndForget(showCheckout(), lcApp(), QStringLiteral("charging the cart")); });
    // The controller takes back its own text without a change, so the field needs no blocking.
    connect(m_controller, &NewSaleController::searchTextChanged, this, [this](const QString& text) {
        if (m_search->text() != text)
            m_search->setText(text);
    });
    followTheme(this, [this] { chooseLayout(); });

    // The shell keeps a branch's screen while another branch shows: the keys reach it only on screen.
    const QPointer<NewSaleScreen> screen(this);
    m_shortcuts = std::make_unique<SaleShortcutsScope>(
        [screen] {
            if (screen && screen->isVisible())
                screen->focusSearch();
        },
        [screen] {
            if (screen && screen->isVisible() && !screen->m_container.read(cartProvider).isEmpty())
                screen->openCheckout();
        });

    chooseLayout();
    refreshContext();
    refreshList();
    refreshCart();
    m_controller->start();
}

NewSaleScreen::~NewSaleScreen() {
    // The keys stop reaching this screen before any of it goes.
    m_shortcuts.reset();
    // The sheet works on this screen's checkout: it goes with it.
    delete m_sheet.data();
}

void NewSaleScreen::build() {
    const AppTextTheme text = appTextTheme();

    auto* headerBar = new QWidget;
    headerBar->setFixedHeight(56);
    auto* header = new QHBoxLayout(headerBar);
    header->setContentsMargins(kSide, 6, 8, 6);
    header->setSpacing(4);
    header->addWidget(new TextBlock(QStringLiteral("Vender"), withWeight(text.titleLarge, 700), 1), 1,
                      Qt::AlignVCenter);
    m_emptyCart = new IconButton(sale_icons::emptyCart, 22, QStringLiteral("Vaciar carrito"));
    m_emptyCart->setObjectName(QStringLiteral("emptyCart"));
    m_emptyCart->setFixedSize(44, 44);
    connect(m_emptyCart, &QToolButton::clicked, this, [this] { present(m_controller->emptyCart()); });
    header->addWidget(m_emptyCart, 0, Qt::AlignVCenter);

    m_intro = new ScreenIntro(QStringLiteral("vender"), VrIcons::pointOfSale, QStringLiteral("Vender"),
                              QStringLiteral("Selecciona los productos que te pidieron y prepara tu venta"),
                              QStringLiteral("vender"));
    bindScreenIntro(m_intro, m_container);

    m_search = new SaleSearchField;
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_controller->setSearchText(typed); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        fireAndForget(submit(m_search->text()), lcApp(), QStringLiteral("adding the searched product"));
    });
    connect(m_search, &SaleSearchField::scanRequested, this,
            [this] { fireAndForget(scan(), lcApp(), QStringLiteral("adding the scanned product")); });

    // The filter panel: the orders, then the categories.
    auto* chips = new QWidget;
    auto* chipColumn = new QVBoxLayout(chips);
    chipColumn->setContentsMargins(0, 0, 0, 0);
    chipColumn->setSpacing(0);
    QHBoxLayout* sortRow = nullptr;
    QWidget* sortContent = fixedRow(sortRow, 8);
    for (const SaleSort sort : {SaleSort::Favourites, SaleSort::TopSellers, SaleSort::Alphabetical}) {
        auto* pill = new VrPill(saleSortLabel(sort), false, [this, sort] { m_controller->setSort(sort); });
        pill->setObjectName(QStringLiteral("sort:") + saleSortLabel(sort));
        sortRow->addWidget(pill, 0, Qt::AlignVCenter);
        m_sortChips.append(pill);
    }
    QScrollArea* sortScroll = horizontalScroll(sortContent);
    sortScroll->setFixedHeight(kChipRow);
    chipColumn->addWidget(sortScroll);
    QHBoxLayout* categoryRow = nullptr;
    m_categoryRow = fixedRow(categoryRow, 8);
    m_categoryScroll = horizontalScroll(m_categoryRow);
    m_categoryScroll->setFixedHeight(kChipRow);
    chipColumn->addWidget(m_categoryScroll);
    m_filters = new FilterDrawer(
        QStringLiteral("vender"), chips, m_controller->activeLabels(),
        [this] { m_controller->clearFilters(); }, false, QMargins(0, 0, 0, 0));

    QHBoxLayout* quickRow = nullptr;
    m_quickContent = fixedRow(quickRow, 8);
    m_quickScroll = horizontalScroll(m_quickContent);
    m_quickScroll->setObjectName(QStringLiteral("quickRow"));

    std::shared_ptr<ProductImageCache> cache = m_container.read(productImageCacheProvider);
    const auto key = [this](int row) { return m_controller->visibleProduct(row).id(); };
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

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    auto* introRow = new QVBoxLayout;
    introRow->setContentsMargins(kSide, 4, kSide, 0);
    introRow->addWidget(m_intro);
    mainColumn->addLayout(introRow);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kSide, 4, kSide, 4);
    searchRow->addWidget(m_search);
    mainColumn->addLayout(searchRow);
    mainColumn->addWidget(m_filters);
    mainColumn->addWidget(m_quickScroll);
    mainColumn->addWidget(m_content, 1);

    m_ticketSlot = new TicketPanelSlot;
    m_cartSlot = new CartBarSlot;
    const QPointer<NewSaleScreen> self(this);
    CartActions actions{m_controller,
                        [self](const NewSaleOutcome& outcome) {
                            if (self)
                                self->present(outcome);
                        },
                        [self] {
                            if (self)
                                self->openCheckout();
                        },
                        [self] {
                            if (self)
                                self->openShift();
                        },
                        [self] { return self ? self->m_checkout->shakeTick() : 0; }};
    m_panel = new TicketPanel(actions);
    m_ticketSlot->setPanel(m_panel);
    m_bar = new CartBar(actions.openCheckout, [self] {
        if (!self)
            return;
        if (self->m_controller->shiftGated())
            self->openShift();
        else
            self->openCheckout();
    });
    m_cartSlot->setBar(m_bar);

    m_body = new QWidget;
    m_body->installEventFilter(this);
    auto* bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(new NoInternetBand);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(main, 1);
    row->addWidget(m_ticketSlot);
    bodyColumn->addLayout(row, 1);
    bodyColumn->addWidget(m_cartSlot);
    m_tips = new SaleTipsOverlay([this] { m_controller->advanceTip(); }, m_body);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerBar);
    column->addWidget(m_body, 1);
}

// --- layout

void NewSaleScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

void NewSaleScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The counter's first move is a code or a name: the search waits for it.
    if (!isAncestorOf(window()->focusWidget()))
        m_search->setFocus(Qt::OtherFocusReason);
}

bool NewSaleScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize)
        m_tips->setGeometry(m_body->rect());
    return QWidget::eventFilter(watched, event);
}

GridSpec NewSaleScreen::wideSpec() const {
    const bool large = window()->width() >= kLargeTilesFrom;
    return GridSpec{large ? 160 : 130, large ? 108 : 96, 8, QMargins(kSide, 8, kSide, 16)};
}

GridSpec NewSaleScreen::narrowSpec() const {
    const qreal scale = std::clamp(textScale(), 1.0, 1.3);
    return GridSpec{200, qRound(172 * scale), 10, QMargins(kSide, 8, kSide, 16)};
}

void NewSaleScreen::chooseLayout() {
    const bool wide = width() >= kWideFrom;
    const bool changed = wide != m_wide;
    m_wide = wide;
    m_wideGrid->setSpec(wideSpec());
    m_narrowGrid->setSpec(narrowSpec());
    m_ticketSlot->setVisible(wide);
    m_cartSlot->setVisible(!wide);
    m_quickScroll->setFixedHeight(wide ? kQuickWide : kQuickNarrow);
    if (changed) {
        m_cartSlot->setShown(m_controller->showsCartBar(), false);
        refreshList();
    }
}

ProductGrid* NewSaleScreen::grid() const {
    return m_wide ? m_wideGrid : m_narrowGrid;
}

bool NewSaleScreen::showsEmptyState() const {
    return m_content->currentWidget() == m_empty;
}

ProductCell* NewSaleScreen::cellOf(const QString& productId) const {
    return showsEmptyState() ? nullptr : grid()->cellFor(productId);
}

QWidget* NewSaleScreen::cartTarget() const {
    return m_wide ? static_cast<QWidget*>(m_ticketSlot) : m_cartSlot;
}

// --- state to widgets

void NewSaleScreen::refreshList() {
    const auto query =
        std::make_tuple(m_controller->searchText(), m_controller->sort(), m_controller->categoryFilter());
    const bool fromTop = query != m_shownQuery;
    m_shownQuery = query;
    const int count = m_controller->visibleCount();
    if (count == 0) {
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

void NewSaleScreen::bindCell(ProductCell* cell, int row) {
    const Product& product = m_controller->visibleProduct(row);
    const QPointer<NewSaleScreen> self(this);
    ProductCellModel model{product,
                           m_controller->inCartQuantity(product.id()),
                           m_controller->atLimit(product),
                           m_controller->isFavourite(product.id()),
                           [self, product] {
                               if (self)
                                   self->startAdd(product, false);
                           },
                           [self, product] {
                               if (self)
                                   self->startToggle(product);
                           },
                           [self, product] {
                               if (self)
                                   self->startAdd(product, true);
                           },
                           [self, id = product.id(), name = product.name()] {
                               if (!self)
                                   return;
                               const Decimal quantity =
                                   self->m_controller->inCartQuantity(id).value_or(Decimal(0));
                               self->present(self->m_controller->stepDown(id, name, quantity));
                           }};
    cell->bind(std::move(model));
}

void NewSaleScreen::refreshCart() {
    m_emptyCart->setVisible(!m_controller->cart().isEmpty());
    m_panel->refresh();
    m_bar->setState(m_controller->articleCount(), m_controller->cart().total(), m_controller->shiftGated(),
                    m_checkout->shakeTick());
    if (!m_wide)
        m_cartSlot->setShown(m_controller->showsCartBar());
    if (!showsEmptyState())
        grid()->rebind();
}

void NewSaleScreen::refreshContext() {
    for (int i = 0; i < m_sortChips.size(); ++i)
        m_sortChips[i]->setSelected(SaleSort(i) == m_controller->sort());
    rebuildCategoryChips();
    m_filters->setActiveLabels(m_controller->activeLabels());
    rebuildQuickRow();
    m_quickScroll->setVisible(m_controller->showsQuickRow());
    const bool tipsWereShown = m_tips->step() >= 0;
    m_tips->setStep(m_controller->tipStep());
    // The layer had the keyboard: it goes back to the search once the tips end.
    if (tipsWereShown && m_tips->step() < 0)
        m_search->setFocus(Qt::OtherFocusReason);
    if (!m_wide)
        m_cartSlot->setShown(m_controller->showsCartBar());
    // The shift gate changes the charge buttons.
    m_panel->refresh();
    m_bar->setState(m_controller->articleCount(), m_controller->cart().total(), m_controller->shiftGated(),
                    m_checkout->shakeTick());
    // Favourites change the stars.
    if (!showsEmptyState())
        grid()->rebind();
}

void NewSaleScreen::rebuildCategoryChips() {
    QStringList signature;
    for (const ProductCategory& category : m_controller->categories())
        signature << category.id + QLatin1Char('\x1f') + category.name;
    if (signature != m_categorySignature) {
        m_categorySignature = signature;
        auto* row = static_cast<QHBoxLayout*>(m_categoryRow->layout());
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const auto add = [&](const QString& label, const std::optional<QString>& id) {
            auto* pill = new VrPill(label, false, [this, id] { m_controller->chooseCategory(id); });
            pill->setObjectName(QStringLiteral("category:") + label);
            pill->setProperty("categoryId", id ? QVariant(*id) : QVariant());
            row->addWidget(pill, 0, Qt::AlignVCenter);
        };
        if (!m_controller->categories().isEmpty()) {
            add(QStringLiteral("Todos"), std::nullopt);
            for (const ProductCategory& category : m_controller->categories())
                add(category.name, category.id);
        }
    }
    m_categoryScroll->setVisible(!m_controller->categories().isEmpty());
    for (VrPill* pill : m_categoryRow->findChildren<VrPill*>()) {
        const QVariant id = pill->property("categoryId");
        const std::optional<QString> chipId =
            id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
        pill->setSelected(chipId == m_controller->categoryFilter());
    }
}

void NewSaleScreen::rebuildQuickRow() {
    const QList<Product> quick = m_controller->quickProducts();
    QStringList signature;
    signature << (m_controller->canRepeatLast() ? QStringLiteral("repeat") : QString());
    for (const Product& product : quick)
        signature << product.id() + QLatin1Char('\x1f') + product.name();
    if (signature == m_quickSignature)
        return;
    m_quickSignature = signature;
    auto* row = static_cast<QHBoxLayout*>(m_quickContent->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_controller->canRepeatLast()) {
        auto* repeat = new KeyButton({.label = QStringLiteral("Repetir última venta"),
                                      .onPressed = [this] { present(m_controller->repeatLast()); },
                                      .icon = sale_icons::repeat,
                                      .variant = KeyVariant::Primary,
                                      .compact = true});
        repeat->setObjectName(QStringLiteral("repeatLast"));
        row->addWidget(repeat, 0, Qt::AlignVCenter);
    }
    for (const Product& product : quick) {
        auto* button = new KeyButton({.label = product.name(),
                                      .onPressed = [this, product] { startAdd(product, false); },
                                      .variant = KeyVariant::Quiet,
                                      .compact = true});
        button->setObjectName(QStringLiteral("quick:") + product.id());
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

VrPill* NewSaleScreen::sortChip(SaleSort sort) const {
    return m_sortChips.value(int(sort), nullptr);
}

VrPill* NewSaleScreen::categoryChip(const QString& label) const {
    return m_categoryRow->findChild<VrPill*>(QStringLiteral("category:") + label);
}

KeyButton* NewSaleScreen::repeatButton() const {
    return m_quickContent->findChild<KeyButton*>(QStringLiteral("repeatLast"));
}

QList<KeyButton*> NewSaleScreen::quickButtons() const {
    QList<KeyButton*> buttons;
    auto* row = m_quickContent->layout();
    for (int i = 0; i < row->count(); ++i)
        if (auto* button = qobject_cast<KeyButton*>(row->itemAt(i)->widget());
            button && button->objectName().startsWith(QLatin1String("quick:")))
            buttons.append(button);
    return buttons;
}

// --- actions

void NewSaleScreen::focusSearch() {
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void NewSaleScreen::openCheckout() {
    emit checkoutRequested();
}

SoftDialog* NewSaleScreen::checkoutSheet() const {
    return m_sheet.data();
}

SaleUndoBar* NewSaleScreen::undoBar() const {
    return m_undoBar.data();
}

void NewSaleScreen::flyToCartFrom(const QString& productId) {
    if (reduceMotion() || !window())
        return;
    const qreal w = window()->width();
    const qreal h = window()->height();
    const QPointF from = centerOf(cellOf(productId)).value_or(QPointF(w / 2, 0.45 * h));
    // The narrow layout's bar is not there yet for the first product of an empty cart.
    const QWidget* target = m_wide ? static_cast<QWidget*>(m_panel->footer()) : m_bar;
    QPointF to = centerOf(target).value_or(QPointF(w / 2, h - 56));
    if (w < kWideFrom)
        to.rx() -= w * 0.25;
    QString name;
    for (const Product& product : m_controller->products())
        if (product.id() == productId)
            name = product.name();
    flyToCart(this, from, name, to);
}

void NewSaleScreen::openShift() {
    openLocation(m_container, QStringLiteral("/mas/turno"));
}

QCoro::Task<> NewSaleScreen::showCheckout() {
    if (m_sheet || m_controller->cart().isEmpty())
        co_return;
    const QPointer<NewSaleScreen> self(this);
    const QPointer<SoftDialog> sheet = openCheckoutSheet(this, m_checkout,
                                                         CartActions{m_controller,
                                                                     [self](const NewSaleOutcome& outcome) {
                                                                         if (self)
                                                                             self->present(outcome);
                                                                     },
                                                                     {},
                                                                     {},
                                                                     {}});
    m_sheet = sheet;
    const QVariant confirmed = co_await sheet->result();
    if (!self || !confirmed.toBool())
        co_return;
    co_await self->runConfirm();
}

QCoro::Task<> NewSaleScreen::runConfirm() {
    const QPointer<NewSaleScreen> self(this);
    const ConfirmOutcome outcome = co_await m_checkout->confirm();
    if (!self || outcome.screenGone)
        co_return;
    // A sale made: "Repetir última venta" and the quick row take it.
    if (outcome.kind == ConfirmOutcome::Kind::Sold || outcome.kind == ConfirmOutcome::Kind::Conflict)
        fireAndForget(self->m_controller->loadRecent(), lcApp(), QStringLiteral("loading the recent sales"));
    self->presentSale(outcome);
}

void NewSaleScreen::presentSale(const ConfirmOutcome& outcome) {
    MessageBarManager* bars = MessageBarManager::forContext(this);
    switch (outcome.kind) {
    case ConfirmOutcome::Kind::Skipped:
        return;
    case ConfirmOutcome::Kind::MissingRate:
    case ConfirmOutcome::Kind::PriceChanged:
        showMessage(this, outcome.message);
        return;
    case ConfirmOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        return;
    case ConfirmOutcome::Kind::Conflict: {
        const std::shared_ptr<const SoldSale> sale = outcome.sale;
        const QPointer<NewSaleScreen> self(this);
        const QString text = outcome.message;
        openSoftDialog(this, [self, sale, text](SoftDialog& dialog) -> QWidget* {
            QVBoxLayout* column = nullptr;
            auto* card = DialogCard::withColumn(420, column);
            card->setObjectName(QStringLiteral("conflictDialog"));
            const AppTextTheme theme = appTextTheme();
            auto* icon = new QLabel(sale_icons::warning.text());
            setTextStyle(icon, VrIcons::font(36), AppColors::warning());
            column->addWidget(icon, 0, Qt::AlignHCenter);
            column->addWidget(
                plainLabel(QStringLiteral("Venta en conflicto"), withWeight(theme.titleLarge, 700)));
            QLabel* body = plainLabel(text, theme.bodyMedium);
            body->setWordWrap(true);
            column->addWidget(body);
            auto* share = new KeyButton({.label = QStringLiteral("Compartir comprobante"),
                                         .onPressed =
                                             [self, sale] {
                                                 if (self)
                                                     self->shareReceipt(*sale);
                                             },
                                         .variant = KeyVariant::Secondary,
                                         .expand = true});
            share->setObjectName(QStringLiteral("shareReceipt"));
            column->addWidget(share);
            auto* print = new KeyButton({.label = QStringLiteral("Imprimir"),
                                         .onPressed =
                                             [self, sale] {
                                                 if (self)
                                                     self->printSale(*sale);
                                             },
                                         .variant = KeyVariant::Secondary,
                                         .expand = true});
            print->setObjectName(QStringLiteral("printReceipt"));
            column->addWidget(print);
            auto* done = new KeyButton({.label = QStringLiteral("Listo"),
                                        .onPressed =
                                            [&dialog] {
                                                if (!dialog.isClosing())
                                                    dialog.pop();
                                            },
                                        .expand = true});
            done->setObjectName(QStringLiteral("done"));
            column->addWidget(done);
            return card;
        });
        return;
    }
    case ConfirmOutcome::Kind::Sold:
        break;
    }
    const std::shared_ptr<const SoldSale> sale = outcome.sale;
    if (outcome.celebration)
        celebrate(this, *outcome.celebration, outcome.celebrationText);
    if (bars)
        bars->closeCurrent();
    if (m_undoBar)
        m_undoBar->dismiss();
    const QPointer<NewSaleScreen> self(this);
    m_undoBar = new SaleUndoBar(
        outcome.message,
        [self, sale] {
            if (self)
                fireAndForget(self->undoSale(sale), lcApp(), QStringLiteral("undoing a sale"));
        },
        [self, sale] {
            if (self)
                self->shareReceipt(*sale);
        },
        [self, sale] {
            if (self)
                self->printSale(*sale);
        },
        this);
    if (outcome.autoPrint)
        printSale(*sale);
}

QCoro::Task<> NewSaleScreen::undoSale(std::shared_ptr<const SoldSale> sale) {
    const QPointer<NewSaleScreen> self(this);
    const SaleUndoOutcome outcome = co_await m_checkout->undo(std::move(sale));
    if (!self)
        co_return;
    if (MessageBarManager* bars = MessageBarManager::forContext(self))
        bars->closeCurrent();
    showMessage(self, outcome.message, kUndoResultBar, std::nullopt);
    if (outcome.replaced) {
        // The cart begun meanwhile is not lost: it can come back.
        const QPointer<NewSaleController> controller(self->m_controller);
        const Cart replaced = *outcome.replaced;
        showMessage(self, QStringLiteral("Se guardó el carrito que tenías abierto."), kUndoBar,
                    MessageAction{QStringLiteral("Deshacer"), [controller, replaced] {
                                      if (controller)
                                          controller->restoreCart(replaced);
                                  }});
    }
}

void NewSaleScreen::shareReceipt(const SoldSale& sale) {
    openTextShare(this, m_container,
                  TextShare{QStringLiteral("Compartir comprobante"), sale.receiptText,
                            QStringLiteral("comprobante.txt"), whatsAppLink(sale.receiptText),
                            QStringLiteral("Abrir en WhatsApp")});
}

void NewSaleScreen::printSale(const SoldSale& sale) {
    fireAndForget(printReceipt(this, m_container, sale.receipt), lcPrinting(),
                  QStringLiteral("printing a sale's receipt"));
}

void NewSaleScreen::present(const NewSaleOutcome& outcome) {
    if (outcome.messages.isEmpty())
        return;
    MessageBarManager* bars = MessageBarManager::forContext(this);
    if (outcome.undo) {
        if (bars)
            bars->closeCurrent();
        const QPointer<NewSaleController> controller(m_controller);
        const Cart previous = *outcome.undo;
        // The offer lasts the bar's three seconds: an undo is for the change just made.
        showMessage(this, outcome.messages.first(), kUndoBar,
                    MessageAction{QStringLiteral("Deshacer"),
                                  [controller, previous] {
                                      if (controller)
                                          controller->restoreCart(previous);
                                  },
                                  true});
        return;
    }
    if (outcome.replacesCurrent) {
        if (bars)
            bars->closeCurrent();
        showMessage(this, outcome.messages.first(), kNoticeBar, std::nullopt);
        return;
    }
    for (const QString& message : outcome.messages)
        showMessage(this, message);
}

void NewSaleScreen::startAdd(const Product& product, bool ask) {
    fireAndForget(add(product, ask), lcApp(), QStringLiteral("adding a product"));
}

void NewSaleScreen::startToggle(const Product& product) {
    fireAndForget(toggle(product), lcApp(), QStringLiteral("changing a favourite"));
}

QCoro::Task<> NewSaleScreen::add(Product product, bool ask) {
    const QPointer<NewSaleScreen> self(this);
    try {
        const NewSaleOutcome outcome = co_await m_controller->addProduct(std::move(product), ask);
        if (self)
            self->present(outcome);
    } catch (...) {
        qCWarning(lcApp) << "A product could not be added:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> NewSaleScreen::submit(QString text) {
    const QPointer<NewSaleScreen> self(this);
    try {
        const NewSaleOutcome outcome = co_await m_controller->submitSearch(std::move(text));
        if (!self)
            co_return;
        self->present(outcome);
    } catch (...) {
        qCWarning(lcApp) << "The search could not add its product:" << errorLogText(std::current_exception());
    }
    if (!self)
        co_return;
    // Ready for the next code once this frame is drawn: what is left in the field is selected, so the next
    // code replaces it.
    QTimer::singleShot(0, self.data(), [self] {
        // Not from a sheet opened meanwhile (the checkout): its keys stay in it.
        if (!self)
            return;
        const QWidget* focused = self->window()->focusWidget();
        if (!focused || self->isAncestorOf(focused))
            self->focusSearch();
    });
}

QCoro::Task<> NewSaleScreen::scan() {
    const QPointer<NewSaleScreen> self(this);
    try {
        const NewSaleOutcome outcome = co_await m_controller->scan();
        if (self)
            self->present(outcome);
    } catch (...) {
        qCWarning(lcApp) << "The scanned product could not be added:"
                         << errorLogText(std::current_exception());
    }
}

QCoro::Task<> NewSaleScreen::toggle(Product product) {
    const QPointer<NewSaleScreen> self(this);
    try {
        const NewSaleOutcome outcome = co_await m_controller->toggleFavourite(std::move(product));
        if (self)
            self->present(outcome);
    } catch (...) {
        qCWarning(lcApp) << "The favourite could not change:" << errorLogText(std::current_exception());
    }
}

QWidget* makeNewSaleScreen(ProviderContainer& container) {
    return new NewSaleScreen(container);
}

} // namespace verallo
