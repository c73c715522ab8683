#include "features/sales/domain/cart_line.h"

namespace verallo {

CartLine::CartLine(QString productId, QString name, Decimal unitPrice, Decimal quantity, bool allowsFraction,
                   std::optional<Decimal> lineDiscount, QList<PriceTier> tiers)
    : m_productId(std::move(productId)), m_name(std::move(name)), m_unitPrice(std::move(unitPrice)),
      m_quantity(std::move(quantity)), m_allowsFraction(allowsFraction),
      m_lineDiscount(std::move(lineDiscount)), m_tiers(std::move(tiers)),
      m_effectivePrice(verallo::effectivePrice(m_unitPrice, m_tiers, m_quantity)),
      m_gross((m_quantity * m_effectivePrice).round(2)) {}

CartLine::CartLine(QString productId, QString name, Decimal unitPrice, Decimal quantity, bool allowsFraction,
                   std::optional<Decimal> lineDiscount, QList<PriceTier> tiers, Decimal effectivePrice)
    : m_productId(std::move(productId)), m_name(std::move(name)), m_unitPrice(std::move(unitPrice)),
      m_quantity(std::move(quantity)), m_allowsFraction(allowsFraction),
      m_lineDiscount(std::move(lineDiscount)), m_tiers(std::move(tiers)),
      m_effectivePrice(std::move(effectivePrice)), m_gross((m_quantity * m_effectivePrice).round(2)) {}

Decimal CartLine::discount() const {
    return m_lineDiscount.value_or(Decimal());
}

CartLine CartLine::copyWith(Decimal quantity) const {
    return CartLine(m_productId, m_name, m_unitPrice, std::move(quantity), m_allowsFraction, discount(),
                    m_tiers);
}

CartLine CartLine::repricedWith(Decimal unitPrice, QList<PriceTier> tiers,
                                std::optional<Decimal> lineDiscount) const {
    return CartLine(m_productId, m_name, std::move(unitPrice), m_quantity, m_allowsFraction,
                    std::move(lineDiscount), std::move(tiers));
}

CartLine CartLine::repricedWith(Decimal unitPrice, QList<PriceTier> tiers,
                                std::optional<Decimal> lineDiscount, Decimal effectivePrice) const {
    return CartLine(m_productId, m_name, std::move(unitPrice), m_quantity, m_allowsFraction,
                    std::move(lineDiscount), std::move(tiers), std::move(effectivePrice));
}

} // namespace verallo
