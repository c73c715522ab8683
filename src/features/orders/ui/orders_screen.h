#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"
#include "features/orders/data/orders_flow.h"

#include <QCoroTask>
#include <QList>

class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class OfflineBanner;
class OrderCard;
class TextBlock;
class VrPill;

// "Pedidos del catálogo": the orders customers placed from the public catalogue, by status, each with its
// delivery, lines and totals; a pending one is confirmed as a sale or cancelled here. F5 and the refresh
// button read the list again (the desktop's pull).
class OrdersScreen : public HubPage {
    Q_OBJECT
public:
    explicit OrdersScreen(ProviderContainer& container, QWidget* parent = nullptr);

    OrdersFlow* flow() const { return m_flow; }
    VrPill* chip(const QString& status) const;
    QList<OrderCard*> cards() const;
    // The card of the order whose id's text is `key`; null when it is not listed.
    OrderCard* card(const QString& key) const;
    // The list's placeholder when no order has the status listed (null while there are orders).
    EmptyState* emptyList() const { return m_empty; }
    EmptyState* failure() const { return m_failure; }
    OfflineBanner* offlineBanner() const { return m_banner; }
    TextBlock* hint() const { return m_hint; }

    QCoro::Task<> confirmOrder(OrderView order);
    QCoro::Task<> cancelOrder(OrderView order);

private:
    void refresh();
    void rebuildList();

    OrdersFlow* m_flow;
    QStackedWidget* m_pages;
    QWidget* m_loading;
    EmptyState* m_failure;
    QWidget* m_list;
    OfflineBanner* m_banner;
    QWidget* m_intro;
    QWidget* m_chipsBox;
    QList<VrPill*> m_chips;
    TextBlock* m_hint;
    QVBoxLayout* m_cards;
    QWidget* m_cardsBox;
    EmptyState* m_empty = nullptr;
    QList<OrderCard*> m_shownCards;
    QString m_shownFilter;
    QList<OrderView> m_shownOrders;
};

// The screen of the route "/mas/pedidos".
QWidget* buildOrdersScreen(ProviderContainer& container);

} // namespace verallo
