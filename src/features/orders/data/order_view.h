#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace verallo {

// The statuses an order goes through, as the server names them.
namespace order_status {
inline const QString pending = QStringLiteral("pending");
inline const QString confirmed = QStringLiteral("confirmed");
inline const QString cancelled = QStringLiteral("cancelled");
} // namespace order_status

// The delivery box of an order's card.
struct DeliveryView {
    bool home = false;
    // "Entrega a domicilio" or "Recoge en el local".
    QString title;
    // Home delivery only: the province and the municipality given, joined by " · ".
    std::optional<QString> place;
    std::optional<QString> address;
    // "Recibe: " and the receiver.
    std::optional<QString> receiver;
    // "WhatsApp: " and the phone, as the customer wrote it.
    std::optional<QString> phone;
    // The chat with the phone's digits; empty without a phone.
    QUrl chat;

    bool operator==(const DeliveryView& other) const = default;
};

// One line of the order: "2 × Arroz" and its total.
struct OrderItemView {
    QString label;
    QString amount;

    bool operator==(const OrderItemView& other) const = default;
};

// An order as its card shows it. Every text comes from the customer or the server and is shown as plain
// text. Amounts that do not read as numbers count as 0 rather than hiding the order.
struct OrderView {
    // As the server gave it: passed back to the procedures unchanged.
    Json id;
    // The id's text, to tell orders apart.
    QString key;
    QString code;
    QString status;
    // The trimmed customer name, " · " and the code; "Pedido " and the code without a name.
    QString title;
    // "Por WhatsApp · " and the local time "d MMM · HH:mm".
    QString caption;
    // "Confirmado" or "Cancelado" for an order that is no longer pending.
    std::optional<QString> statusWord;
    std::optional<DeliveryView> delivery;
    QList<OrderItemView> items;
    // Home delivery with a fee above 0: the products' subtotal and the fee.
    std::optional<QString> productsAmount;
    std::optional<QString> feeAmount;
    QString total;
    // "≈ 4 USD (referencial)" when the order carries a usable dollar rate.
    std::optional<QString> usdLine;
    // "Nota del cliente: " and the note, untrimmed, when there is one.
    std::optional<QString> note;

    bool isPending() const { return status == order_status::pending; }

    static OrderView of(const Json& order);
    bool operator==(const OrderView& other) const = default;
};

} // namespace verallo
