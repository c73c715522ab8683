/*
 * Implements the cart as a handle to shared, constant data, so copying a cart copies one pointer
 * and a change builds new data. Changes to existing lines go through withLines and fromLines,
 * which recompute the subtotal and drop an order discount that no longer fits; appending a line or
 * setting the order discount builds the data directly, since the limit is already met there.
 * Quantity rules are checked when a product is added or its quantity set, not when a cart is built
 * from ready lines.
 */
#include "features/sales/domain/cart.h"

#include "core/json/json_decimal.h"

#include <vector>

namespace verallo {

// The subtotal is computed once here and must match `lines`, which is why the data is const once a
// cart holds it. Lines with gross 30 less a discount of 5, and gross 8, give 33. The loop reads
// the member, since the parameter has been moved from.
struct Cart::Data {
    QList<CartLine> lines;
    std::optional<Decimal> orderDiscount;
    Decimal subtotal;

    Data(QList<CartLine> lines_, std::optional<Decimal> orderDiscount_)
        : lines(std::move(lines_)), orderDiscount(std::move(orderDiscount_)) {
        for (const CartLine& line : lines) {
            subtotal += line.gross();
            if (line.lineDiscount())
                subtotal -= *line.lineDiscount();
        }
    }
};

// Default carts share this one pointer and so compare equal. An empty cart built from lines has
// data of its own, so isEmpty, not comparison with Cart(), tells whether there are lines.
const std::shared_ptr<const Cart::Data>& Cart::emptyData() {
    static const std::shared_ptr<const Data> empty =
        std::make_shared<const Data>(QList<CartLine>{}, std::nullopt);
    return empty;
}

Cart::Cart() : m_data(emptyData()) {}

Cart::Cart(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

Cart Cart::fromLines(QList<CartLine> lines, std::optional<Decimal> orderDiscount) {
    auto data = std::make_shared<Data>(std::move(lines), std::move(orderDiscount));
    // The data can still be changed because no cart shares it yet. A discount above the subtotal
    // is dropped whole, not capped: with a subtotal of 33, a discount of 33 stays and 33.01 goes.
    if (data->orderDiscount && *data->orderDiscount > data->subtotal)
        data->orderDiscount.reset();
    return Cart(std::move(data));
}

const QList<CartLine>& Cart::lines() const {
    return m_data->lines;
}

const std::optional<Decimal>& Cart::orderDiscount() const {
    return m_data->orderDiscount;
}

const Decimal& Cart::subtotal() const {
    return m_data->subtotal;
}

Decimal Cart::discount() const {
    return m_data->orderDiscount.value_or(Decimal());
}

Decimal Cart::total() const {
    return subtotal() - discount();
}

void Cart::validQty(const Decimal& quantity, bool allowsFraction) {
    if (quantity.sign() <= 0)
        throw CartException(QStringLiteral("La cantidad debe ser mayor que cero"));
    // Rounding changes the value only when there are more than three decimals: 0.125 passes and
    // 0.1255 is refused.
    if (quantity.round(3) != quantity)
        throw CartException(QStringLiteral("Máximo 3 decimales"));
    if (!allowsFraction && !quantity.isInteger())
        throw CartException(QStringLiteral("Este producto se vende por unidades enteras"));
}

qsizetype Cart::indexOf(const QString& productId) const {
    const QList<CartLine>& all = lines();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].productId() == productId)
            return i;
    return -1;
}

Cart Cart::leftAfter(const Cart& sold) const {
    if (*this == sold)
        return Cart();
    QList<CartLine> left;
    for (const CartLine& line : lines()) {
        const qsizetype index = sold.indexOf(line.productId());
        if (index < 0) {
            left.append(line);
            continue;
        }
        // Holding 5 of a product of which 3 were sold leaves 2, on a new line without a discount.
        // A product absent from `sold` was appended above untouched, its discount included.
        const Decimal more = line.quantity() - sold.lines()[index].quantity();
        if (more.sign() > 0)
            left.append(CartLine(line.productId(), line.name(), line.unitPrice(), more, line.allowsFraction(),
                                 std::nullopt, line.tiers()));
    }
    return fromLines(std::move(left), std::nullopt);
}

Cart Cart::withLines(QList<CartLine> lines) const {
    return fromLines(std::move(lines), orderDiscount());
}

Cart Cart::add(const CartLine& line) const {
    const qsizetype existing = indexOf(line.productId());
    // The sum is checked as a whole in setQuantity, by the fraction rule of the line already in
    // the cart.
    if (existing >= 0)
        return setQuantity(line.productId(), lines()[existing].quantity() + line.quantity());
    validQty(line.quantity(), line.allowsFraction());
    QList<CartLine> next = lines();
    next.append(line);
    // Adding never lowers the subtotal, so the order discount stands.
    return Cart(std::make_shared<const Data>(std::move(next), orderDiscount()));
}

Cart Cart::setQuantity(const QString& productId, const Decimal& quantity) const {
    const qsizetype index = indexOf(productId);
    if (index < 0)
        return *this;
    const CartLine& current = lines()[index];
    validQty(quantity, current.allowsFraction());
    CartLine changed = current.copyWith(quantity);
    // A fixed line discount can outgrow a reduced quantity: a discount of 5 on a line now worth 4
    // is refused, while one equal to the amount is allowed.
    if (changed.discount() > changed.gross())
        throw CartException(QStringLiteral("El descuento supera el importe de la línea"));
    QList<CartLine> next = lines();
    next[index] = std::move(changed);
    return withLines(std::move(next));
}

Cart Cart::remove(const QString& productId) const {
    QList<CartLine> next;
    next.reserve(lines().size());
    for (const CartLine& line : lines())
        if (line.productId() != productId)
            next.append(line);
    // Removing a line worth 8 from a subtotal of 33 leaves 25, so an order discount of 30 is
    // dropped here.
    return withLines(std::move(next));
}

Cart Cart::withDiscount(const Decimal& amount) const {
    if (amount.isNegative() || amount > subtotal())
        throw CartException(QStringLiteral("Descuento no válido"));
    std::optional<Decimal> discount;
    if (!amount.isZero())
        discount = amount.round(2);
    return Cart(std::make_shared<const Data>(lines(), std::move(discount)));
}

RepricedCart Cart::repriced(const std::map<QString, Decimal>& prices, const TiersByProduct& tiers) const {
    // Static so that pointers to it stay valid after the loop that stores them.
    static const QList<PriceTier> noTiers;
    // Pointers into the price lists and the lines: nothing is copied until a line is made anew.
    struct Pricing {
        const Decimal* price;
        const QList<PriceTier>* tiers;
        const Decimal* unit;
    };
    std::vector<Pricing> pricings;
    pricings.reserve(size_t(lines().size()));
    bool moved = false;
    for (const CartLine& line : lines()) {
        const auto price = prices.find(line.productId());
        const auto found = tiers.find(line.productId());
        Pricing pricing{price == prices.end() ? &line.unitPrice() : &price->second,
                        found == tiers.end() ? &noTiers : &found->second, nullptr};
        pricing.unit = &tierPrice(*pricing.price, *pricing.tiers, line.quantity());
        // Compares the price actually charged, not the base price. If the base goes from 10 to 11
        // but the tier price for this quantity stays 8, the line has not moved.
        moved = moved || *pricing.unit != line.effectivePrice();
        pricings.push_back(pricing);
    }
    if (!moved)
        return RepricedCart{*this, {}};

    QList<CartLine> next;
    QList<CartLine> changed;
    next.reserve(lines().size());
    for (qsizetype i = 0; i < lines().size(); ++i) {
        const CartLine& line = lines()[i];
        const Pricing& pricing = pricings[size_t(i)];
        if (*pricing.unit != line.effectivePrice())
            changed.append(line);
        else if (*pricing.price == line.unitPrice() && *pricing.tiers == line.tiers()) {
            // Nothing of this line's own moved: it stays as it is.
            next.append(line);
            continue;
        }
        // Reached also by a line whose base price or tiers changed while its charged price did
        // not: it takes the new values but is not listed in `changed`. Such lines are rebuilt only
        // when some other line moved, since otherwise the function has already returned.
        next.append(line.repricedWith(*pricing.price, *pricing.tiers, *pricing.unit));
    }
    return RepricedCart{withLines(std::move(next)), std::move(changed)};
}

Json Cart::toRpcItems() const {
    Json items = Json::array();
    for (const CartLine& line : lines()) {
        Json item{{"product_id", sstr(line.productId())},
                  {"quantity", decimalToJson(line.quantity())},
                  {"expected_unit_price_cup", decimalToJson(line.effectivePrice())}};
        if (line.discount().sign() > 0)
            item["discount_cup"] = decimalToJson(line.discount());
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace verallo
