#pragma once

#include "core/json/json.h"
#include "features/sales/domain/cart_exception.h"
#include "features/sales/domain/cart_line.h"

#include <map>
#include <memory>

namespace verallo {

struct RepricedCart;

// The sale being put together: one line per product, in the order the products were first added, and an
// optional discount on the whole order (above 0, in cents, never above the subtotal). Immutable: every change
// gives a new cart or raises CartException with the text to show, and leaves the receiver as it was. Carts
// compare by identity: a cart equals only its own copies, so "nothing changed" can be told by `==`.
class Cart {
public:
    // The empty cart, one shared value.
    Cart();

    // A cart of exactly these lines (no quantity rules are applied) and this order discount, which is dropped
    // when it is above their subtotal.
    static Cart fromLines(QList<CartLine> lines, std::optional<Decimal> orderDiscount);

    const QList<CartLine>& lines() const;
    const std::optional<Decimal>& orderDiscount() const;
    bool isEmpty() const { return lines().isEmpty(); }

    // Σ(gross − line discount).
    const Decimal& subtotal() const;
    // The order discount, or 0.
    Decimal discount() const;
    Decimal total() const;

    // Appends a product not in the cart yet; for a product already there, adds the quantity to its line (the
    // line keeps its name, prices and discount).
    Cart add(const CartLine& line) const;
    // The same cart for a product that is not in it. Refuses a line discount above the new amount.
    Cart setQuantity(const QString& productId, const Decimal& quantity) const;
    Cart remove(const QString& productId) const;
    // 0 removes the order discount; anything else is kept in cents. Refuses a negative amount or one above
    // the subtotal ("Descuento no válido").
    Cart withDiscount(const Decimal& amount) const;

    // What stays of this cart once `sold`, an earlier state of it, is sold: each line less what `sold` held
    // of its product, lines that come to nothing dropped. The discounts were given on what was sold: the
    // order discount goes, and so does that of a line that grew. This very cart itself leaves nothing.
    Cart leftAfter(const Cart& sold) const;

    // The cart at the given prices and tiers (a product missing from `prices` keeps its price; one missing
    // from `tiers` has none). A line whose tier price moved gets its discount capped at its new amount. When
    // no unit price moved, the result is this very cart, even if prices or tiers changed elsewhere.
    RepricedCart repriced(const std::map<QString, Decimal>& prices, const TiersByProduct& tiers) const;

    // The lines as "create_sale" takes them: {"product_id", "quantity", "expected_unit_price_cup" (the tier
    // price), and "discount_cup" only for a discount above 0}, decimals as plain texts.
    Json toRpcItems() const;

    bool operator==(const Cart& other) const { return m_data == other.m_data; }

private:
    struct Data;
    explicit Cart(std::shared_ptr<const Data> data);
    static const std::shared_ptr<const Data>& emptyData();

    // A cart of `lines` keeping this cart's order discount unless it is now above the subtotal.
    Cart withLines(QList<CartLine> lines) const;
    static void validQty(const Decimal& quantity, bool allowsFraction);
    qsizetype indexOf(const QString& productId) const;

    std::shared_ptr<const Data> m_data;
};

// What re-pricing gives: the cart and the lines whose unit price moved, as they were before.
struct RepricedCart {
    Cart cart;
    QList<CartLine> changed;
};

} // namespace verallo
