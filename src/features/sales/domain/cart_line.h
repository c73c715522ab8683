#pragma once

#include "core/money/decimal.h"
#include "features/products/data/price_tiers.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

// One product of the cart: its normal price and tiers as they were when the line was made or last re-priced,
// the quantity and an optional discount on the whole line. Immutable, and shared between its copies (a cart
// change copies every line it keeps); the unit price of the tier rule and the line's amount are worked out
// once, when the line is made.
class CartLine {
public:
    CartLine(QString productId, QString name, Decimal unitPrice, Decimal quantity, bool allowsFraction,
             std::optional<Decimal> lineDiscount = std::nullopt, QList<PriceTier> tiers = {});

    const QString& productId() const { return m_d->productId; }
    // The name when the line was made; re-pricing keeps it.
    const QString& name() const { return m_d->name; }
    // The normal price, the base of the tier rule.
    const Decimal& unitPrice() const { return m_d->unitPrice; }
    const Decimal& quantity() const { return m_d->quantity; }
    bool allowsFraction() const { return m_d->allowsFraction; }
    const std::optional<Decimal>& lineDiscount() const { return m_d->lineDiscount; }
    const QList<PriceTier>& tiers() const { return m_d->tiers; }

    // The unit price the tier rule gives at this quantity.
    const Decimal& effectivePrice() const { return m_d->effectivePrice; }
    // quantity × effective price, rounded to cents once for the whole line.
    const Decimal& gross() const { return m_d->gross; }
    // The line discount, or 0.
    Decimal discount() const;
    // A tier sets the price instead of the normal one.
    bool hasTierPrice() const { return effectivePrice() != unitPrice(); }

    // The same line with another quantity; an absent discount becomes 0.
    CartLine copyWith(Decimal quantity) const;
    // The same product and quantity at another price list, `effectivePrice` being the unit price the tier
    // rule gives for it (a cart re-priced whole works it out first, to see whether anything moved). When that
    // unit price moved, the discount is capped at the new amount, and dropped when that leaves nothing.
    CartLine repricedWith(const Decimal& unitPrice, const QList<PriceTier>& tiers,
                          const Decimal& effectivePrice) const;

    bool operator==(const CartLine& other) const { return m_d == other.m_d || *m_d == *other.m_d; }

private:
    struct Data {
        QString productId;
        QString name;
        Decimal unitPrice;
        Decimal quantity;
        bool allowsFraction;
        std::optional<Decimal> lineDiscount;
        QList<PriceTier> tiers;
        Decimal effectivePrice;
        Decimal gross;

        bool operator==(const Data& other) const = default;
    };
    explicit CartLine(std::shared_ptr<const Data> data) : m_d(std::move(data)) {}

    std::shared_ptr<const Data> m_d;
};

} // namespace verallo
