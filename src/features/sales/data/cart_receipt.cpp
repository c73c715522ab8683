#include "features/sales/data/cart_receipt.h"

#include "core/money/money.h"

namespace verallo {

Receipt receiptFromCart(const Cart& cart, const CartSale& sale) {
    Receipt receipt;
    receipt.shopName = sale.shopName;
    for (const CartLine& line : cart.lines()) {
        receipt.lines.append(
            {line.name(), line.quantity(), line.effectivePrice(), line.gross() - line.discount()});
    }
    receipt.discount = cart.discount();
    receipt.total = cart.total();
    receipt.usdTotal = Money::cupToUsd(receipt.total, sale.usdRate);
    receipt.usdRate = sale.usdRate;
    // The clock gives UTC; the receipt shows the time of the shop's own clock, as those of past sales do.
    receipt.time = sale.time.toLocalTime();
    receipt.paymentLabel = sale.paymentLabel;
    receipt.pending = sale.pending;
    receipt.rateSource = sale.rateSource;
    receipt.number = sale.number;
    receipt.change = sale.change;
    return receipt;
}

} // namespace verallo
