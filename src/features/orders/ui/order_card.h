#pragma once

#include "app/ui/key_card.h"
#include "features/orders/data/order_view.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QPushButton;

namespace verallo {

class KeyButton;

// The glyphs of the orders screen, by their VrIcons code points.
namespace order_icons {
inline constexpr VrIcon orders{57375};
inline constexpr VrIcon offline{57386};
inline constexpr VrIcon confirm{57378};
inline constexpr VrIcon place{57441};
inline constexpr VrIcon address{57417};
inline constexpr VrIcon receiver{57491};
inline constexpr VrIcon phone{57450};
} // namespace order_icons

// The delivery or pickup box of an order: a soft accent box with the title, the place and address of a home
// delivery, the receiver, and the customer's WhatsApp with a button that opens the chat.
class DeliveryInfo : public QWidget {
    Q_OBJECT
public:
    DeliveryInfo(const DeliveryView& view, std::function<void(const QUrl&)> openChat,
                 QWidget* parent = nullptr);

    // "Abrir chat"; null without a phone.
    KeyButton* chatButton() const { return m_chat; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeyButton* m_chat = nullptr;
};

// What a card's buttons do.
struct OrderCardActions {
    std::function<void(const OrderView&)> confirm;
    std::function<void(const OrderView&)> cancel;
    std::function<void(const QUrl&)> openChat;
};

// One order: who and when, its delivery box, its lines, the fee and total, the dollar reference and the
// customer's note, all as plain text; a pending order ends with "Confirmar venta" and "Cancelar pedido".
class OrderCard : public KeyCard {
    Q_OBJECT
public:
    OrderCard(OrderView order, OrderCardActions actions, QWidget* parent = nullptr);

    const OrderView& order() const { return m_order; }
    // Null for an order that is not pending.
    KeyButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    DeliveryInfo* deliveryInfo() const { return m_delivery; }
    // Every text the card shows, top to bottom (for tests and the screen reader).
    QStringList texts() const;

    // While its cancellation runs the card offers no second one.
    void setCancelling(bool cancelling);

private:
    OrderView m_order;
    OrderCardActions m_actions;
    DeliveryInfo* m_delivery = nullptr;
    KeyButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace verallo
