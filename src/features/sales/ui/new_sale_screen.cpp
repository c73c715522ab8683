/*
 * Builds the sale screen's widgets once and keeps them in step with one controller and one
 * checkout flow. What the user does goes down as a callback that starts a coroutine; the
 * controller does the work and answers with an outcome, whose messages present() shows. State
 * comes back up as signals, each tied to the refresh of the part it can change: the list, the
 * cart, or the context around them. The width picks between two layouts that both exist at all
 * times, one hidden. The widgets have to be built before the signals are connected, and the
 * controller is started last, when everything already listens.
 */
#include "features/sales/ui/new_sale_screen.h"

#include "app/messages/message_bar.h"
#include "app/router/open_location.h"
#include "app/shortcuts/app_shortcuts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/theme_font.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/no_internet_band.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/cart_actions.h"
#include "features/sales/ui/cart_bar.h"
#include "features/sales/ui/cart_bar_slot.h"
#include "features/sales/ui/fly_to_cart.h"
#include "features/sales/ui/new_sale_checkout.h"
#include "features/sales/ui/new_sale_finder.h"
#include "features/sales/ui/new_sale_products.h"
#include "features/sales/ui/number_dialog.h"
#include "features/sales/ui/product_cell.h"
#include "features/sales/ui/product_grid.h"
#include "features/sales/ui/sale_icons.h"
#include "features/sales/ui/sale_search_field.h"
#include "features/sales/ui/sale_tips_overlay.h"
#include "features/sales/ui/ticket_panel.h"
#include "features/sales/ui/ticket_panel_slot.h"
#include "features/scanner/ui/scanner_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace verallo {

namespace {

// Shared by the header's left margin and the sides of both grids, so the title and the products
// start at the same distance from the edge.
constexpr int kSide = 16;
constexpr std::chrono::milliseconds kUndoBar{3000};
constexpr std::chrono::milliseconds kNoticeBar{4000};

// The dialogs of a screen that may be gone by the time they are asked for.
QCoro::Task<std::optional<Decimal>> askOver(QPointer<QWidget> context, QString title, QString initial,
                                            bool money) {
    // Checked when the number is asked for, not when the callback was installed. The empty answer
    // is the one a cancelled dialog gives too, so the controller has a single case to handle.
    if (!context)
        co_return std::nullopt;
    // The title and the initial text are parameters by value: the coroutine's frame keeps them
    // alive for as long as the dialog waits.
    co_return co_await askNumber(context.data(), title, initial, money);
}

// Only the widget is held weakly. The container is a plain pointer with no check, so it must
// outlive the screen and whatever scan is still waiting.
QCoro::Task<std::optional<QString>> scanOver(QPointer<QWidget> context, ProviderContainer* container) {
    if (!context)
        co_return std::nullopt;
    co_return co_await scanBarcode(context.data(), *container);
}

} // namespace

NewSaleScreen::NewSaleScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_controller(new NewSaleController(container, this)),
      m_checkout(new CheckoutFlow(container, this)) {
    setObjectName(QStringLiteral("newSaleScreen"));
    const QPointer<QWidget> self(this);
    // The controller asks for numbers and codes through these two callbacks and so needs no widget
    // of its own. They hold the screen by a weak pointer, because a question may come from a
    // coroutine that ends after the screen does.
    m_controller->setAskNumber([self](QString title, QString initial, bool money) {
        return askOver(self, std::move(title), std::move(initial), money);
    });
    m_controller->setScanCode([self, scope = &container] { return scanOver(self, scope); });
    build();

    connect(m_controller, &NewSaleController::listChanged, this, [this] { refreshList(); });
    connect(m_controller, &NewSaleController::cartChanged, this, [this] { refreshCart(); });
    connect(m_controller, &NewSaleController::changed, this, [this] { refreshContext(); });
    // The checkout's shake tick is among the values handed to the cart bar, so a change of the
    // checkout refreshes the cart's widgets although the cart itself is the same.
    connect(m_checkout, &CheckoutFlow::changed, this, [this] { refreshCart(); });
    connect(m_controller, &NewSaleController::productAdding, this,
            [this](const QString& productId) { flyToCartFrom(productId); });
    // The shortcut, the ticket panel and the cart bar all go through openCheckout(), which does no
    // more than emit this signal: here is the one place where the charging is started.
    connect(this, &NewSaleScreen::checkoutRequested, this,
            [this] { fireAndForget(m_charging->show(), lcApp(), QStringLiteral("charging the cart")); });
    // The controller takes back its own text without a change, so the field needs no blocking.
    connect(m_controller, &NewSaleController::searchTextChanged, this, [this](const QString& text) {
        // Written only when the two differ, so a text that came from the field itself is not set
        // on it again.
        if (m_finder->search()->text() != text)
            m_finder->search()->setText(text);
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
            // An empty cart leaves the key without effect. The cart is read from its provider at
            // the moment of the press, not remembered from the last refresh.
            if (screen && screen->isVisible() && !screen->m_container.read(cartProvider).isEmpty())
                screen->openCheckout();
        });

    // The first fill is done by hand, as no signal has come yet. A widget that was never laid out
    // has Qt's default width, 640 px, or 100 px with a parent, both under kWideFrom: the screen
    // begins narrow and a later resize turns it wide.
    chooseLayout();
    refreshContext();
    refreshList();
    refreshCart();
    m_controller->start();
}

// This body runs before QWidget's destructor deletes the children, so m_charging can still be
// asked for its sheet. With no sheet open the pointer is null and the delete does nothing.
NewSaleScreen::~NewSaleScreen() {
    // The keys stop reaching this screen before any of it goes.
    m_shortcuts.reset();
    // The sheet works on this screen's checkout: it goes with it.
    delete m_charging->sheet();
}

// Makes each widget a single time; afterwards the layouts only show, hide and refill them. The
// order inside matters: the panel and the bar need the actions, and the tips need both the body
// and the finder's search field.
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

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    const QPointer<NewSaleScreen> self(this);
    // Given mainColumn while it is still empty, so what the finder puts there stands above the
    // products, which are added next and take all the stretch.
    m_finder = new NewSaleFinder(
        m_controller, m_container,
        {.submit =
             [this](const QString& text) {
                 fireAndForget(submit(text), lcApp(), QStringLiteral("adding the searched product"));
             },
         .scan = [this] { fireAndForget(scan(), lcApp(), QStringLiteral("adding the scanned product")); },
         .add = [this](const Product& product) { startAdd(product, false); },
         .present = [this](const NewSaleOutcome& outcome) { present(outcome); }},
        mainColumn, this);
    m_products = new NewSaleProducts(m_controller, m_container,
                                     {.add =
                                          [self](const Product& product, bool ask) {
                                              if (self)
                                                  self->startAdd(product, ask);
                                          },
                                      .toggleFavourite =
                                          [self](const Product& product) {
                                              if (self)
                                                  self->startToggle(product);
                                          },
                                      .present =
                                          [self](const NewSaleOutcome& outcome) {
                                              if (self)
                                                  self->present(outcome);
                                          }},
                                     this);
    mainColumn->addWidget(m_products->widget(), 1);

    m_ticketSlot = new TicketPanelSlot;
    m_cartSlot = new CartBarSlot;
    m_charging = new NewSaleCheckout(this, m_container, m_controller, m_checkout,
                                     [self](const NewSaleOutcome& outcome) {
                                         if (self)
                                             self->present(outcome);
                                     });
    // One set of actions for the ticket panel, with the checkout action lent to the bar as well.
    // The last callback lets the panel fetch the shake tick by itself, 0 once the screen is gone;
    // the bar gets the same tick pushed through setState().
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
        // The gate is read at the press, so a shift opened or closed since the last refresh is
        // already taken into account: gated leads to the shift page, otherwise to the checkout.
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
    // Made inside the body and not the screen, so the header stays uncovered, and after the other
    // children of the body, since Qt stacks a newer sibling above the older ones.
    m_tips = new SaleTipsOverlay([this] { m_controller->advanceTip(); }, m_body);
    m_tips->setKeySource(m_finder->search());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerBar);
    column->addWidget(m_body, 1);
}

// --- layout

void NewSaleScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Done at every resize and not just on crossing kWideFrom, because the tile sizes depend on
    // the window's width too.
    chooseLayout();
}

// Focus that is already inside the screen stays where it is. When it is elsewhere, or nowhere
// (isAncestorOf() answers false for null), the search takes it.
void NewSaleScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The counter's first move is a code or a name: the search waits for it.
    if (!isAncestorOf(window()->focusWidget()))
        m_finder->search()->setFocus(Qt::OtherFocusReason);
}

bool NewSaleScreen::eventFilter(QObject* watched, QEvent* event) {
    // The tips lie over the body outside its layout, so nothing else would resize them. The event
    // is only watched: the base class gives the answer and the body still handles its own resize.
    if (watched == m_body && event->type() == QEvent::Resize)
        m_tips->setGeometry(m_body->rect());
    return QWidget::eventFilter(watched, event);
}

// Measured on the whole window, while the choice of layout looks at the screen's own width. A
// window of 1500 px gives 160 and 108, one of 1499 px gives 130 and 96.
GridSpec NewSaleScreen::wideSpec() const {
    const bool large = window()->width() >= kLargeTilesFrom;
    return GridSpec{large ? 160 : 130, large ? 108 : 96, 8, QMargins(kSide, 8, kSide, 16)};
}

GridSpec NewSaleScreen::narrowSpec() const {
    // Cards grow with the text scale but within limits: 172 at a scale of 1.0 or less, 198 at
    // 1.15, and 224 from 1.3 upwards.
    const qreal scale = std::clamp(textScale(), 1.0, 1.3);
    return GridSpec{200, qRound(172 * scale), 10, QMargins(kSide, 8, kSide, 16)};
}

void NewSaleScreen::chooseLayout() {
    const bool wide = width() >= kWideFrom;
    // Compared before m_wide is overwritten. Only a real switch pays for a new list; a plain
    // resize stops at the specs and the visibility. A width of exactly 760 counts as wide.
    const bool changed = wide != m_wide;
    m_wide = wide;
    m_products->setLayout(wide, wideSpec(), narrowSpec());
    m_ticketSlot->setVisible(wide);
    m_cartSlot->setVisible(!wide);
    m_finder->setWide(wide);
    if (changed) {
        // While the wide layout shows, refreshCart() and refreshContext() skip the cart bar's
        // slot, so what it last knew may be old. It is brought up to date here on the switch.
        m_cartSlot->setShown(m_controller->showsCartBar(), false);
        refreshList();
    }
}

ProductGrid* NewSaleScreen::grid() const {
    return m_products->grid();
}

ProductGrid* NewSaleScreen::wideGrid() const {
    return m_products->wideGrid();
}

ProductGrid* NewSaleScreen::narrowGrid() const {
    return m_products->narrowGrid();
}

EmptyState* NewSaleScreen::emptyState() const {
    return m_products->emptyState();
}

bool NewSaleScreen::showsEmptyState() const {
    return m_products->showsEmptyState();
}

ProductCell* NewSaleScreen::cellOf(const QString& productId) const {
    return m_products->cellOf(productId);
}

QWidget* NewSaleScreen::cartTarget() const {
    // The cast gives the conditional one type to settle on: the two slot classes have no common
    // pointer type of their own.
    return m_wide ? static_cast<QWidget*>(m_ticketSlot) : m_cartSlot;
}

// --- state to widgets

void NewSaleScreen::refreshList() {
    m_products->refresh();
}

void NewSaleScreen::refreshCart() {
    // Emptying is offered only while there is something to empty.
    m_emptyCart->setVisible(!m_controller->cart().isEmpty());
    m_panel->refresh();
    m_bar->setState(m_controller->articleCount(), m_controller->cart().total(), m_controller->shiftGated(),
                    m_checkout->shakeTick());
    if (!m_wide)
        m_cartSlot->setShown(m_controller->showsCartBar());
    // Cells show how many of their product the cart holds, so they are bound again although the
    // list has not changed.
    m_products->rebind();
}

void NewSaleScreen::refreshContext() {
    m_finder->refresh();
    // The chips and the quick row are made again as they change: Tab goes top to bottom as they are drawn,
    // the search, the filters, the quick row, then the products.
    chainTabs({m_finder->search(), m_finder->filters(), m_finder->quickRow(), m_products->widget()});
    // A negative step means no tips. Comparing before and after catches the single moment they
    // end; moving the focus on every refresh would pull the user out of whatever field they are
    // in.
    const bool tipsWereShown = m_tips->step() >= 0;
    m_tips->setStep(m_controller->tipStep());
    // Once the tips end the keys are in the search, ready for the first code.
    if (tipsWereShown && m_tips->step() < 0)
        m_finder->search()->setFocus(Qt::OtherFocusReason);
    if (!m_wide)
        m_cartSlot->setShown(m_controller->showsCartBar());
    // The shift gate changes the charge buttons.
    m_panel->refresh();
    m_bar->setState(m_controller->articleCount(), m_controller->cart().total(), m_controller->shiftGated(),
                    m_checkout->shakeTick());
    // Favourites change the stars.
    m_products->rebind();
}

SaleSearchField* NewSaleScreen::searchField() const {
    return m_finder->search();
}

ScreenIntro* NewSaleScreen::intro() const {
    return m_finder->intro();
}

FilterDrawer* NewSaleScreen::filters() const {
    return m_finder->filters();
}

VrPill* NewSaleScreen::sortChip(SaleSort sort) const {
    return m_finder->sortChip(sort);
}

VrPill* NewSaleScreen::categoryChip(const QString& label) const {
    return m_finder->categoryChip(label);
}

QScrollArea* NewSaleScreen::quickRow() const {
    return m_finder->quickRow();
}

KeyButton* NewSaleScreen::repeatButton() const {
    return m_finder->repeatButton();
}

QList<KeyButton*> NewSaleScreen::quickButtons() const {
    return m_finder->quickButtons();
}

// --- actions

void NewSaleScreen::focusSearch() {
    m_finder->search()->setFocus(Qt::ShortcutFocusReason);
    m_finder->search()->selectAll();
}

void NewSaleScreen::openCheckout() {
    emit checkoutRequested();
}

SoftDialog* NewSaleScreen::checkoutSheet() const {
    return m_charging->sheet();
}

SaleUndoBar* NewSaleScreen::undoBar() const {
    return m_charging->undoBar();
}

// Runs for each product being added and is decoration only: with reduced motion it is skipped and
// the cart changes all the same.
void NewSaleScreen::flyToCartFrom(const QString& productId) {
    if (reduceMotion() || !window())
        return;
    const qreal w = window()->width();
    const qreal h = window()->height();
    // A product with no cell on screen, say one scrolled away or added by its code, starts from a
    // fixed point: in a window of 400 by 800 that is (200, 360).
    const QPointF from = centerOf(cellOf(productId)).value_or(QPointF(w / 2, 0.45 * h));
    // The narrow layout's bar is not there yet for the first product of an empty cart.
    const QWidget* target = m_wide ? static_cast<QWidget*>(m_panel->footer()) : m_bar;
    // A target that cannot be located is replaced by the middle of the window, 56 px above its
    // lower edge.
    QPointF to = centerOf(target).value_or(QPointF(w / 2, h - 56));
    // Decided by the window's width and not by m_wide. In a window of 400 px an end at x = 200
    // moves to 100; from 760 px on it stays at the target's centre.
    if (w < kWideFrom)
        to.rx() -= w * 0.25;
    QString name;
    // A product that is not among the controller's listed ones flies with an empty name.
    for (const Product& product : m_controller->products())
        if (product.id() == productId)
            name = product.name();
    flyToCart(this, from, name, to);
}

void NewSaleScreen::openShift() {
    openLocation(m_container, QStringLiteral("/mas/turno"));
}

// Shows an outcome in one of three ways, tried in this order: an undo offer, a notice that takes
// the place of the current bar, or all its messages one by one. The first two show only the first
// message.
void NewSaleScreen::present(const NewSaleOutcome& outcome) {
    // Also what makes first() valid below, as it must not be called on an empty list.
    if (outcome.messages.isEmpty())
        return;
    MessageBarManager* bars = MessageBarManager::forContext(this);
    if (outcome.undo) {
        // The bar on screen may offer the undo of an earlier change; it is closed so the offer in
        // view belongs to the latest one.
        if (bars)
            bars->closeCurrent();
        const QPointer<NewSaleController> controller(m_controller);
        // The outcome belongs to the coroutine that called and is gone before the button can be
        // pressed, so the action carries its own copy of the cart. The controller is held weakly,
        // since the bar may outlast the screen.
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

// The callbacks pass a reference that need not last beyond their call. add() takes the product by
// value, so its frame owns a copy across the wait.
void NewSaleScreen::startAdd(const Product& product, bool ask) {
    fireAndForget(add(product, ask), lcApp(), QStringLiteral("adding a product"));
}

void NewSaleScreen::startToggle(const Product& product) {
    fireAndForget(toggle(product), lcApp(), QStringLiteral("changing a favourite"));
}

QCoro::Task<> NewSaleScreen::add(Product product, bool ask) {
    // Taken before the wait: after co_await the screen may be gone, and from there on it is
    // reached only through this pointer.
    const QPointer<NewSaleScreen> self(this);
    try {
        const NewSaleOutcome outcome = co_await m_controller->addProduct(std::move(product), ask);
        if (self)
            self->present(outcome);
    } catch (...) {
        // A failure ends here, in the log, with no message on screen. The screen is not touched,
        // so this works after it has gone too.
        qCWarning(lcApp) << "A product could not be added:" << errorLogText(std::current_exception());
    }
}

// Unlike the other actions this one goes on after a failure: the catch falls through, so the
// search gets its focus back whether or not a product was added.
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
        // The screen is the timer's context, so the call is dropped if the screen goes first. No
        // focus at all counts as free to take; focus outside the screen does not.
        const QWidget* focused = self->window()->focusWidget();
        if (!focused || self->isAncestorOf(focused))
            self->focusSearch();
    });
}

// Lasts as long as the controller's scan, which can include the scanner page opened through
// scanOver(), so the screen may have been closed by the time the outcome arrives.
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

// The stars are not touched here: refreshContext() binds the cells again when the controller
// signals its change.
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

// Returned without a parent, so whoever receives it must take ownership. The container has to
// outlive it, because the screen keeps a reference.
QWidget* makeNewSaleScreen(ProviderContainer& container) {
    return new NewSaleScreen(container);
}

} // namespace verallo
