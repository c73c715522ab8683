/*
 * Exercises the cart's money rules on plain values, without a backend or a database. The tests
 * build their lines with `line` and chain `add`, `setQuantity`, `withDiscount`, `remove` and
 * `repriced`, which hand back a cart to work on and leave the one they were called on as it was. A
 * change that breaks a rule throws `CartException`, and `refusal` turns its text into a value that
 * a table of cases can compare. Carts compare by identity, so an equality check on two carts says
 * that nothing was rebuilt, not just that their contents match.
 */
#include "features/sales/domain/cart.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Amounts start as text, so that a case such as 0.005 stands for exactly that value and sits right
// on the rounding limit.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

// By default a line may be split, has no tiers and carries no discount at all, which is not the
// same as a discount of zero. The name is built from the id, and the repricing test relies on it
// ("Producto c").
CartLine line(const char* id, const char* price, const char* quantity, bool fraction = true,
              QList<PriceTier> tiers = {}, std::optional<Decimal> discount = std::nullopt) {
    return CartLine(QLatin1String(id), QStringLiteral("Producto ") + QLatin1String(id), d(price), d(quantity),
                    fraction, std::move(discount), std::move(tiers));
}

// Just `CartException` is turned into text; another exception goes through and fails the test. The
// fixed "(accepted)" lets a table hold allowed and refused changes in one column.
QString refusal(const std::function<void()>& change) {
    try {
        change();
    } catch (const CartException& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

TEST(Cart, EachLineIsRoundedToCentsOnceAndTheTotalsAddTheRoundedLines) {
    struct Case {
        const char* price;
        const char* quantity;
        const char* gross;
    };
    const Case cases[] = {
        {"3.335", "3", "10.01"}, // 10.005, half away from zero
        {"0.333", "1.5", "0.5"}, // 0.4995
        {"0.005", "1", "0.01"},  {"0.004", "1", "0"}, {"120", "2.125", "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(line("a", c.price, c.quantity).gross(), d(c.gross));
    }
    // Two lines of 0.005 each: 0.01 + 0.01, never the rounding of their sum.
    const Cart cart = Cart().add(line("a", "0.005", "1")).add(line("b", "0.005", "1"));
    EXPECT_EQ(cart.subtotal(), d("0.02"));
    // The line discount is already inside the subtotal, 10 × 3 − 5 = 25, while the order discount
    // comes off after it, 25 − 2.5 = 22.5.
    const Cart discounted = Cart().add(line("a", "10", "3", true, {}, d("5"))).withDiscount(d("2.5"));
    EXPECT_EQ(discounted.subtotal(), d("25"));
    EXPECT_EQ(discounted.discount(), d("2.5"));
    EXPECT_EQ(discounted.total(), d("22.5"));
}

TEST(Cart, LinesArePricedByTheirQuantityTier) {
    // A tier is the quantity it starts at, then its price: from 10 units on, each costs 8.
    const QList<PriceTier> tiers{{d("10"), d("8")}};
    const CartLine few = line("a", "10", "4", false, tiers);
    const CartLine many = line("a", "10", "12", false, tiers);
    EXPECT_EQ(few.effectivePrice(), d("10"));
    EXPECT_FALSE(few.hasTierPrice());
    EXPECT_EQ(many.effectivePrice(), d("8"));
    EXPECT_TRUE(many.hasTierPrice());
    EXPECT_EQ(many.gross(), d("96"));
    // The tier's limit is inclusive and the price follows the quantity: going from 4 to exactly 10
    // units gives 10 × 8 = 80, where the base price would give 100.
    EXPECT_EQ(Cart().add(few).setQuantity("a", d("10")).lines()[0].gross(), d("80"));
}

TEST(Cart, QuantityRulesGiveTheirTextsInOrder) {
    struct Case {
        const char* quantity;
        bool fraction;
        const char* text;
    };
    // The order of the checks shows where two rules are broken at once: 1.2345 of a product sold
    // whole gets the text about decimals, not the one about whole units. 3.000 passes as whole,
    // because trailing zeros are no fraction.
    const Case cases[] = {
        {"0", true, "La cantidad debe ser mayor que cero"},
        {"-1", true, "La cantidad debe ser mayor que cero"},
        {"1.2345", true, "Máximo 3 decimales"},
        {"1.2345", false, "Máximo 3 decimales"},
        {"2.5", false, "Este producto se vende por unidades enteras"},
        {"3.000", false, "(accepted)"},
        {"2.5", true, "(accepted)"},
        {"0.001", true, "(accepted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        EXPECT_EQ(refusal([&] { Cart().add(line("a", "10", c.quantity, c.fraction)); }),
                  QString::fromUtf8(c.text));
        // The same rules must hold for a quantity that is changed later, so this starts from a
        // valid 1 and leaves `setQuantity` as the step that can be refused.
        const Cart one = Cart().add(line("a", "10", "1", c.fraction));
        EXPECT_EQ(refusal([&] { one.setQuantity("a", d(c.quantity)); }), QString::fromUtf8(c.text));
    }
}

TEST(Cart, AddingAProductAgainAddsToItsLineUnlessTheSumBreaksARule) {
    const Cart first = Cart().add(line("a", "10", "2", false)).add(line("b", "5", "1.5"));
    // The second "a" differs in price and fraction flag on purpose: just its quantity may count, 2
    // + 3 = 5, and the line must keep its place before "b".
    const Cart merged = first.add(line("a", "99", "3", true));
    ASSERT_EQ(merged.lines().size(), 2);
    EXPECT_EQ(merged.lines()[0].quantity(), d("5"));
    // The existing line keeps its price and fraction flag.
    EXPECT_EQ(merged.lines()[0].unitPrice(), d("10"));
    EXPECT_FALSE(merged.lines()[0].allowsFraction());
    EXPECT_EQ(merged.lines()[1].productId(), "b");

    // The sum is checked against the line already in the cart: 5 + 0.5 = 5.5 is refused although
    // the line being added allows fractions.
    EXPECT_EQ(refusal([&] { merged.add(line("a", "10", "0.5", true)); }),
              QStringLiteral("Este producto se vende por unidades enteras"));
    EXPECT_EQ(merged.lines()[0].quantity(), d("5"));
}

TEST(Cart, SetQuantityKeepsTheDiscountWithinTheLine) {
    const Cart cart = Cart().add(line("a", "10", "2", true, {}, d("15")));
    // An unknown product is no error: the very same cart comes back.
    EXPECT_TRUE(cart.setQuantity("nope", d("3")) == cart);
    // One unit is worth 10, less than the discount of 15, so the change is refused rather than the
    // discount cut. At 1.5 units the line is worth exactly 15 and the discount may stay.
    EXPECT_EQ(refusal([&] { cart.setQuantity("a", d("1")); }),
              QStringLiteral("El descuento supera el importe de la línea"));
    EXPECT_EQ(cart.setQuantity("a", d("1.5")).lines()[0].lineDiscount(), d("15"));

    // A line without a discount gets a zero one when its quantity changes.
    const CartLine changed = Cart().add(line("b", "10", "1")).setQuantity("b", d("2")).lines()[0];
    EXPECT_EQ(changed.lineDiscount(), std::optional<Decimal>(Decimal(0)));
}

TEST(Cart, OrderDiscountIsDroppedOnlyWhenItExceedsTheSubtotal) {
    // The subtotal is 60 with 50 off, so removing "b" leaves exactly the discount and removing "a"
    // leaves 40, less than the discount.
    const Cart cart = Cart()
                          .add(line("a", "20", "1"))
                          .add(line("b", "10", "1"))
                          .add(line("c", "30", "1"))
                          .withDiscount(d("50"));
    EXPECT_EQ(cart.discount(), d("50"));
    const Cart exact = cart.remove("b");
    EXPECT_EQ(exact.subtotal(), d("50"));
    EXPECT_EQ(exact.orderDiscount(), std::optional<Decimal>(d("50")));
    EXPECT_EQ(exact.total(), d("0"));
    // At 40 the discount of 50 is dropped whole, not lowered to 40: the total is the full 40 and
    // not zero.
    const Cart below = cart.remove("a");
    EXPECT_EQ(below.subtotal(), d("40"));
    EXPECT_FALSE(below.orderDiscount().has_value());
    EXPECT_EQ(below.total(), d("40"));
}

TEST(Cart, WithDiscountTakesCentsAndRefusesWhatTheSubtotalCannotCover) {
    const Cart cart = Cart().add(line("a", "20", "3")).withDiscount(d("5"));
    // Zero takes the discount away instead of storing a zero one, so `orderDiscount` is empty
    // afterwards.
    EXPECT_FALSE(cart.withDiscount(d("0")).orderDiscount().has_value());
    EXPECT_EQ(cart.withDiscount(d("12.345")).orderDiscount(), std::optional<Decimal>(d("12.35")));
    // A discount equal to the subtotal of 60 is the largest allowed; one cent more, 60.01, is
    // refused below.
    EXPECT_EQ(cart.withDiscount(d("60")).total(), d("0"));
    for (const char* wrong : {"-1", "60.01"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(refusal([&] { cart.withDiscount(d(wrong)); }), QStringLiteral("Descuento no válido"));
    }
    EXPECT_EQ(cart.discount(), d("5"));
}

TEST(Cart, RpcItemsSendTheTierPriceAndOnlyRealDiscounts) {
    const QList<PriceTier> tiers{{d("10"), d("8")}};
    const Cart cart = Cart()
                          .add(line("a", "10", "12", false, tiers))
                          .add(line("b", "2.5", "1.5", true, {}, d("0.75")))
                          .add(line("c", "7", "1", false, {}, d("0")));
    // Numbers travel as strings. "a" sends 8, its tier price at 12 units, not its base price of
    // 10, and the zero discount of "c" is left out just like a missing one.
    EXPECT_EQ(cart.toRpcItems().dump(),
              R"([{"product_id":"a","quantity":"12","expected_unit_price_cup":"8"},)"
              R"({"product_id":"b","quantity":"1.5","expected_unit_price_cup":"2.5","discount_cup":"0.75"},)"
              R"({"product_id":"c","quantity":"1","expected_unit_price_cup":"7"}])");
}

TEST(Cart, RepricingWithoutAMovedUnitPriceGivesTheVeryCartBack) {
    const QList<PriceTier> tiers{{d("10"), d("8")}};
    const Cart cart = Cart().add(line("a", "10", "12", false, tiers)).add(line("b", "5", "1"));
    // Only the base price of "a" changed; its tier still sets the price at 12 units.
    const RepricedCart same = cart.repriced({{"a", d("11")}, {"b", d("5")}}, {{"a", tiers}});
    // Identity matters here: the new base price of 11 is not even stored, since what "a" costs at
    // 12 units is still 8.
    EXPECT_TRUE(same.cart == cart);
    EXPECT_TRUE(same.changed.isEmpty());
    EXPECT_TRUE(Cart().repriced({}, {}).cart == Cart());
}

TEST(Cart, RepricingReportsTheOldLinesAndCapsTheirDiscounts) {
    const QList<PriceTier> tiers{{d("10"), d("8")}};
    const Cart cart = Cart()
                          .add(line("a", "10", "12", false, tiers, d("10")))
                          .add(line("b", "5", "2", true, {}, d("1")))
                          .add(line("c", "4", "1"))
                          .withDiscount(d("30"));
    ASSERT_EQ(cart.subtotal(), d("99"));
    // "a" loses its tier (none in the map), "b" gets cheaper than its discount, "c" is not in the price map.
    const RepricedCart next = cart.repriced({{"a", d("10")}, {"b", d("0.25")}}, {});
    // The report holds the lines as they were before, with their old prices, and leaves out "c",
    // whose price did not move.
    EXPECT_EQ(next.changed, (QList<CartLine>{cart.lines()[0], cart.lines()[1]}));
    const QList<CartLine>& lines = next.cart.lines();
    EXPECT_EQ(lines[0].effectivePrice(), d("10"));
    EXPECT_EQ(lines[0].tiers(), QList<PriceTier>());
    EXPECT_EQ(lines[0].lineDiscount(), std::optional<Decimal>(d("10")));
    EXPECT_EQ(lines[1].unitPrice(), d("0.25"));
    // Two units at 0.25 are worth 0.5, so the discount of 1 is cut to 0.5 and the line comes to
    // zero, never below it.
    EXPECT_EQ(lines[1].lineDiscount(), std::optional<Decimal>(d("0.5")));
    EXPECT_EQ(lines[2].unitPrice(), d("4"));
    EXPECT_EQ(lines[2].name(), QStringLiteral("Producto c"));
    // 12 × 10 − 10 = 110 for "a", 0 for "b" and 4 for "c" make 114, which still covers the order
    // discount of 30.
    EXPECT_EQ(next.cart.subtotal(), d("114"));
    EXPECT_EQ(next.cart.orderDiscount(), std::optional<Decimal>(d("30")));
    // Prices that take the subtotal under the order discount drop it.
    const Cart cheap = cart.repriced({{"a", d("1")}, {"b", d("0.25")}, {"c", d("1")}}, {}).cart;
    // 12 × 1 − 10 = 2, then 0 and 1, make 3, far under the order discount of 30.
    EXPECT_EQ(cheap.subtotal(), d("3"));
    EXPECT_FALSE(cheap.orderDiscount().has_value());
    // The receiver is unchanged.
    EXPECT_EQ(cart.lines()[1].unitPrice(), d("5"));
    EXPECT_EQ(cart.discount(), d("30"));
}

TEST(Cart, TheEmptyCartIsOneSharedValueAndCartsCompareByIdentity) {
    EXPECT_TRUE(Cart() == Cart());
    EXPECT_TRUE(Cart().isEmpty());
    const Cart one = Cart().add(line("a", "1", "1"));
    const Cart copy = one;
    EXPECT_TRUE(copy == one);
    // Same contents but built apart, so not equal. A comparison of two carts cannot stand in for
    // one of their lines.
    EXPECT_FALSE(Cart().add(line("a", "1", "1")) == one);
    EXPECT_TRUE(one.remove("a").isEmpty());
}

} // namespace
