/*
 * Checks how `receiptFromCart` turns a cart and the facts of its sale into a receipt: line totals,
 * order discount, dollar total and the printed text, then the same cart again with a rate of zero.
 */
#include "features/sales/data/cart_receipt.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace verallo;

TEST(CartReceipt, ACartSoldGivesTierPricesDiscountsAndTheDollarTotal) {
    // 12 at a tier of 90 with 30 off the line, 1 kg at 55.555 rounded once, 100 off the order.
    const Cart cart =
        Cart()
            .add(CartLine(QStringLiteral("p1"), QStringLiteral("Refresco"), Decimal::parse("100"),
                          Decimal::parse("12"), false, Decimal::parse("30"),
                          {PriceTier{Decimal::parse("10"), Decimal::parse("90")}}))
            .add(CartLine(QStringLiteral("p2"), QStringLiteral("Queso"), Decimal::parse("55.555"),
                          Decimal::parse("1"), true))
            .withDiscount(Decimal::parse("100"));
    CartSale sale;
    sale.shopName = QStringLiteral("Bodega");
    sale.usdRate = Decimal::parse("300");
    sale.paymentLabel = QStringLiteral("Efectivo CUP");
    sale.change = QStringLiteral("20 CUP");
    sale.time = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

    const Receipt receipt = receiptFromCart(cart, sale);

    ASSERT_EQ(receipt.lines.size(), 2);
    // The receipt shows the tier price of 90, not the base price of 100, and the total after the
    // line's discount: 12 × 90 − 30 = 1050.
    EXPECT_EQ(receipt.lines[0], (ReceiptLine{QStringLiteral("Refresco"), Decimal::parse("12"),
                                             Decimal::parse("90"), Decimal::parse("1050")}));
    EXPECT_EQ(receipt.lines[1].total, Decimal::parse("55.56"));
    EXPECT_EQ(receipt.discount, Decimal::parse("100"));
    // 1050 + 55.56 − 100 = 1005.56, added from the line totals already rounded to cents.
    EXPECT_EQ(receipt.total, Decimal::parse("1005.56"));
    // 1005.56 / 300 = 3.3518…, rounded to cents.
    EXPECT_EQ(receipt.usdTotal, Decimal::parse("3.35"));
    EXPECT_EQ(receipt.title(), QStringLiteral("Venta (pendiente de sincronizar)"));
    EXPECT_TRUE(receipt.toText().contains(QStringLiteral("Vuelto: 20 CUP\n")));

    // A rate of zero counts as having no rate, so the receipt carries no note about it.
    sale.usdRate = Decimal::parse("0");
    EXPECT_FALSE(receiptFromCart(cart, sale).rateNote());
}
