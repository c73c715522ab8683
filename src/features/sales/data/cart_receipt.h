#pragma once

#include "core/money/decimal.h"
#include "features/printing/data/receipt.h"
#include "features/sales/domain/cart.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// What the confirmation knows of the sale it just made, besides the cart.
struct CartSale {
    QString shopName;
    // The cash box's change text when the amount received was typed.
    std::optional<QString> change;
    // Base-currency units per US dollar of the current rate.
    std::optional<Decimal> usdRate;
    QString paymentLabel;
    // Not marked paid.
    bool pending = false;
    QString rateSource = QStringLiteral("elTOQUE");
    // The create_sale answer's number; none while the sale waits in the outbox.
    std::optional<qint64> number;
    QDateTime time;
};

// The receipt of the cart just sold: its lines at their tier prices less their line discounts, the order
// discount, and the total in dollars when a positive rate is known.
Receipt receiptFromCart(const Cart& cart, const CartSale& sale);

} // namespace verallo
