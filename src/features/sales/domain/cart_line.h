#pragma once

#include "core/money/decimal.h"
#include "features/products/data/price_tiers.h"

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One product of the cart: its normal price and tiers as they were when the line was made or last re-priced,
// the quantity and an optional discount on the whole line. Immutable; the unit price of the tier rule and
// the line's amount are worked out once, when the line is made.
class CartLine {
public:
    CartLine(QString productId, QString name, Decimal unitPrice, Decimal quantity, bool allowsFraction,
             std::optional<Decimal> lineDiscount = std::nullopt, QList<PriceTier> tiers = {});

    const QString& productId() const { return m_productId; }
    // The name when the line was made; re-pricing keeps it.
    const QString& name() const { return m_name; }
    // The normal price, the base of the tier rule.
    const Decimal& unitPrice() const { return m_unitPrice; }
    const Decimal& quantity() const { return m_quantity; }
    bool allowsFraction() const { return m_allowsFraction; }
    const std::optional<Decimal>& lineDiscount() const { return m_lineDiscount; }
    const QList<PriceTier>& tiers() const { return m_tiers; }

    // The unit price the tier rule gives at this quantity.
    const Decimal& effectivePrice() const { return m_effectivePrice; }
    // quantity × effective price, rounded to cents once for the whole line.
    const Decimal& gross() const { return m_gross; }
    // The line discount, or 0.
    Decimal discount() const;
    // A tier sets the price instead of the normal one.
    bool hasTierPrice() const { return m_effectivePrice != m_unitPrice; }

    // The same line with another quantity; an absent discount becomes 0.
    CartLine copyWith(Decimal quantity) const;
    // The same product and quantity at another price list and discount.
    CartLine repricedWith(Decimal unitPrice, QList<PriceTier> tiers,
                          std::optional<Decimal> lineDiscount) const;
    // The same, with the unit price the tier rule gives already worked out by the caller (a cart re-priced
    // whole compares it first): the rule is not run twice.
    CartLine repricedWith(Decimal unitPrice, QList<PriceTier> tiers, std::optional<Decimal> lineDiscount,
                          Decimal effectivePrice) const;

    bool operator==(const CartLine& other) const = default;

private:
    CartLine(QString productId, QString name, Decimal unitPrice, Decimal quantity, bool allowsFraction,
             std::optional<Decimal> lineDiscount, QList<PriceTier> tiers, Decimal effectivePrice);

    QString m_productId;
    QString m_name;
    Decimal m_unitPrice;
    Decimal m_quantity;
    bool m_allowsFraction;
    std::optional<Decimal> m_lineDiscount;
    QList<PriceTier> m_tiers;
    Decimal m_effectivePrice;
    Decimal m_gross;
};

} // namespace verallo
