/*
 * Builds cart lines whose derived amounts are fixed at construction. The public constructor runs
 * the tier rule itself, while repricedWith takes a unit price already worked out and goes through
 * the private constructor.
 */
#include "features/sales/domain/cart_line.h"

namespace verallo {

CartLine::CartLine(QString productId, QString name, Decimal unitPrice, Decimal quantity, bool allowsFraction,
                   std::optional<Decimal> lineDiscount, QList<PriceTier> tiers) {
    // The tier price is copied into effective before Data is built, since the moves there could
    // empty the value that unit refers to.
    const Decimal& unit = tierPrice(unitPrice, tiers, quantity);
    Decimal effective = unit;
    Decimal gross = (quantity * effective).round(2);
    m_d = std::make_shared<const Data>(Data{std::move(productId), std::move(name), std::move(unitPrice),
                                            std::move(quantity), allowsFraction, std::move(lineDiscount),
                                            std::move(tiers), std::move(effective), std::move(gross)});
}

Decimal CartLine::discount() const {
    return lineDiscount().value_or(Decimal());
}

CartLine CartLine::copyWith(Decimal quantity) const {
    return CartLine(productId(), name(), unitPrice(), std::move(quantity), allowsFraction(), discount(),
                    tiers());
}

CartLine CartLine::repricedWith(const Decimal& unitPrice, const QList<PriceTier>& tiers,
                                const Decimal& effectivePrice) const {
    Decimal gross = (quantity() * effectivePrice).round(2);
    std::optional<Decimal> discount = lineDiscount();
    // With 2 units falling from 10 to 3, gross becomes 6 and a discount of 8 is cut to 6; a gross
    // of 0 cuts it to 0, which then becomes no discount.
    if (discount && effectivePrice != this->effectivePrice()) {
        if (*discount > gross)
            discount = gross;
        if (discount->isZero())
            discount.reset();
    }
    return CartLine(
        std::make_shared<const Data>(Data{productId(), name(), unitPrice, quantity(), allowsFraction(),
                                          std::move(discount), tiers, effectivePrice, std::move(gross)}));
}

} // namespace verallo
