/*
 * Shows the orders held by an OrdersFlow and sends the user's actions back to it. The flow's
 * changed signal leads to refresh, which picks one of three pages and, for the list, updates the
 * chips and rebuilds the cards if the orders or the filter differ from those last drawn. Card
 * buttons start the confirmOrder and cancelOrder coroutines, which ask the user first and touch
 * the screen afterwards just if it still exists. The order in which the pages and chips are added
 * matters, as refresh finds both by position.
 */
#include "features/orders/ui/orders_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/state/intro_store.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/offline_banner.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/orders/ui/confirm_sheet.h"
#include "features/orders/ui/order_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kColumnWidth = 720;
constexpr int kEmptyHeight = 280;

} // namespace

// The base class is constructed before m_flow is set, so these two lambdas must not run until the
// constructor's member list is done; they read m_flow when called, not when created.
OrdersScreen::OrdersScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Pedidos del catálogo"),
               .buttons = {refreshBarButton([this] { m_flow->refresh(); }, 44)},
               .onRefresh = [this] { m_flow->refresh(); }},
              parent),
      m_flow(new OrdersFlow(container, this)), m_pages(new QStackedWidget) {
    setObjectName(QStringLiteral("ordersScreen"));
    const AppTextTheme text = appTextTheme();

    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    loading->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    // Loading is page 0, the failure page 1 and the list page 2. refresh uses these numbers, so a
    // page added in between has to change them there too.
    m_pages->addWidget(m_loading);

    m_failure = new EmptyState(order_icons::offline, OrdersFlow::kNoOrders);
    m_failure->setObjectName(QStringLiteral("ordersFailure"));
    m_failure->setFixedHeight(kEmptyHeight);
    auto* failureBody = new QWidget;
    auto* failureColumn = new QVBoxLayout(failureBody);
    failureColumn->setContentsMargins(kSide, 8, kSide, 24);
    failureColumn->addWidget(m_failure);
    failureColumn->addStretch(1);
    m_pages->addWidget(scrollingColumnOf(failureBody, kColumnWidth));

    m_list = new QWidget;
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(kSide, 8, kSide, 24);
    column->setSpacing(12);
    auto* intro = new ScreenIntro(
        QStringLiteral("pedidos"), order_icons::orders, QStringLiteral("Pedidos del catálogo"),
        QStringLiteral(
            "Aquí llegan los pedidos que tus clientes hacen desde tu catálogo. Cuando se concrete la "
            "compra, toca «Confirmar venta»."),
        QStringLiteral("catalogo"));
    bindScreenIntro(intro, container);
    m_intro = intro;
    column->addWidget(intro);
    m_banner = new OfflineBanner;
    column->addWidget(m_banner);

    auto* chipsBox = new QWidget;
    auto* chips = new QHBoxLayout(chipsBox);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // The pills are made once and later updated by index, so chips() has to keep the same order of
    // statuses. The status is copied because the handler outlives the loop variable.
    for (const OrdersFlow::Chip& chip : m_flow->chips()) {
        const QString status = chip.status;
        auto* pill = new VrPill(chip.label, false, [this, status] { m_flow->setFilter(status); });
        pill->setObjectName(QStringLiteral("filter:") + status);
        chips->addWidget(pill);
        m_chips << pill;
    }
    chips->addStretch(1);
    m_chipsBox = chipsBox;
    column->addWidget(horizontalScroll(chipsBox));

    m_hint = new TextBlock(OrdersFlow::kHint, withSecondaryColor(text.bodyMedium));
    m_hint->setObjectName(QStringLiteral("pendingHint"));
    column->addWidget(m_hint);
    m_cardsBox = new QWidget;
    m_cards = new QVBoxLayout(m_cardsBox);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(0);
    column->addWidget(m_cardsBox);
    column->addStretch(1);
    m_pages->addWidget(scrollingColumnOf(m_list, kColumnWidth));

    addBody(m_pages);

    connect(m_flow, &OrdersFlow::changed, this, [this] { refresh(); });
    // The first call draws the flow's present state, which no signal has announced to this screen.
    refresh();
}

VrPill* OrdersScreen::chip(const QString& status) const {
    return findChild<VrPill*>(QStringLiteral("filter:") + status);
}

QList<OrderCard*> OrdersScreen::cards() const {
    return m_shownCards;
}

// Searches the cards now listed, so an order hidden by the filter is not found.
OrderCard* OrdersScreen::card(const QString& key) const {
    for (OrderCard* card : m_shownCards)
        if (card->order().key == key)
            return card;
    return nullptr;
}

// The loading and failure pages return early and leave the cards as they are. When the list comes
// back with the same orders and filter, those cards are shown again without a rebuild.
void OrdersScreen::refresh() {
    switch (m_flow->content()) {
    case OrdersFlow::Content::Loading:
        m_pages->setCurrentIndex(0);
        return;
    case OrdersFlow::Content::Error:
        m_pages->setCurrentIndex(1);
        return;
    case OrdersFlow::Content::List:
        m_pages->setCurrentIndex(2);
        break;
    }
    m_banner->setState(m_flow->savedAt(), 0);
    const QList<OrdersFlow::Chip> chips = m_flow->chips();
    // Stops at the shorter of the two lists, so a differing number of chips cannot read past the
    // end of either.
    for (qsizetype i = 0; i < chips.size() && i < m_chips.size(); ++i) {
        m_chips[i]->setLabel(chips[i].label);
        m_chips[i]->setSelected(chips[i].status == m_flow->filter());
    }
    m_hint->setVisible(m_flow->filter() == order_status::pending);
    const QList<OrderView> shown = m_flow->shown();
    // The filter is compared as well because two statuses can both have no orders: the lists are
    // then equal, yet the placeholder needs the text for the new filter. The last test covers an
    // empty list that has no placeholder yet, since m_shownOrders itself starts out empty.
    if (shown != m_shownOrders || m_flow->filter() != m_shownFilter || (shown.isEmpty() && !m_empty)) {
        m_shownOrders = shown;
        m_shownFilter = m_flow->filter();
        rebuildList();
    }
    // Runs after a possible rebuild, because a new card starts with its cancel button enabled. The
    // flow knows by key which cancellations are running, so a replaced card gets the right state
    // back.
    for (OrderCard* card : m_shownCards)
        card->setCancelling(m_flow->isCancelling(card->order().key));
}

// Old widgets are hidden at once but deleted later, so a card whose handler is still running is
// not destroyed under it. The card list and the placeholder are reset here because their pointers
// are about to dangle.
void OrdersScreen::rebuildList() {
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_shownCards.clear();
    m_empty = nullptr;
    if (m_shownOrders.isEmpty()) {
        m_empty = new EmptyState(order_icons::orders, m_flow->emptyText());
        m_empty->setObjectName(QStringLiteral("ordersEmpty"));
        m_empty->setFixedHeight(kEmptyHeight);
        m_cards->addWidget(m_empty);
        return;
    }
    // The chat handler holds the container itself and not the screen, so the container must
    // outlive the cards. The other two handlers need the screen and check that it is still there.
    ProviderContainer* container = &m_flow->container();
    const QPointer<OrdersScreen> self(this);
    OrderCardActions actions{
        [self](const OrderView& order) {
            if (self)
                fireAndForget(self->confirmOrder(order), lcApp(), QStringLiteral("confirming an order"));
        },
        [self](const OrderView& order) {
            if (self)
                fireAndForget(self->cancelOrder(order), lcApp(), QStringLiteral("cancelling an order"));
        },
        [container](const QUrl& chat) {
            // A chat that does not open costs the order nothing: the phone is on the card.
            if (!container->read(textShareTargetsProvider)->openLink(chat))
                qCInfo(lcApp) << "Nothing opened the customer's chat";
        }};
    int index = 0;
    // The layout holds the FadeSlideIn wrappers, so the cards are also kept in m_shownCards, where
    // card() and refresh reach them. For three orders the wrappers receive 0, 1 and 2.
    for (const OrderView& order : m_shownOrders) {
        auto* card = new OrderCard(order, actions);
        m_shownCards << card;
        m_cards->addWidget(new FadeSlideIn(card, index++));
    }
    // Cards made again after a read come last in the window's order otherwise.
    chainTabs({m_intro, m_chipsBox, m_cardsBox});
}

// The order is taken by value: the caller passes a reference into a card, and a refresh during the
// wait may delete that card. A dialog result that holds no value converts to false, so no message
// appears for it.
QCoro::Task<> OrdersScreen::confirmOrder(OrderView order) {
    QPointer<OrdersScreen> self(this);
    const QVariant confirmed =
        co_await openConfirmSheet(this, m_flow->container(), std::move(order))->result();
    // The flow has read the orders again already, whether or not the screen is still shown.
    if (self && confirmed.toBool())
        showMessage(self, ConfirmFlow::kConfirmed);
}

// As in confirmOrder, the order is a copy that lasts through the waits. Its code is read for the
// question before the order is moved into the flow.
QCoro::Task<> OrdersScreen::cancelOrder(OrderView order) {
    QPointer<OrdersScreen> self(this);
    const bool yes = co_await confirm(
        this,
        ConfirmSpec{QStringLiteral("¿Cancelar el pedido ") + order.code + QLatin1Char('?'),
                    QStringLiteral("El pedido queda cancelado y no se registra ninguna venta. No se puede "
                                   "deshacer."),
                    QStringLiteral("Volver"), QStringLiteral("Cancelar pedido"), true});
    // Agreement alone is not enough: if the screen went away while the question was open, m_flow
    // can no longer be reached and nothing is cancelled.
    if (!yes || !self)
        co_return;
    const OrderActionOutcome outcome = co_await self->m_flow->cancel(std::move(order));
    // An ignored request ends without a word; the other outcomes show their message, and a failure
    // also sets the last argument of showMessage.
    if (!self || outcome.kind == OrderActionOutcome::Kind::Ignored)
        co_return;
    showMessage(self, outcome.message, outcome.kind == OrderActionOutcome::Kind::Failed);
}

// The screen is returned without a parent, so the caller has to give it one or delete it.
QWidget* buildOrdersScreen(ProviderContainer& container) {
    return new OrdersScreen(container);
}

} // namespace verallo
