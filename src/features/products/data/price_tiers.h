#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace verallo {

// From `minQuantity` units on, each unit costs `unitPriceCup`.
struct PriceTier {
    Decimal minQuantity;
    Decimal unitPriceCup;

    // Decimal equality: 3 and 3.0 are the same tier.
    bool operator==(const PriceTier& other) const = default;

    // {"min_quantity": text, "unit_price_cup": text}, as the server takes them.
    Json toJson() const;
};

using TiersByProduct = std::map<QString, QList<PriceTier>>;

inline constexpr int kMaxPriceTiers = 5;

// The unit price of `quantity` units of a product whose normal price is `base`: among the tiers whose minimum
// is at most the quantity and whose price is below `base`, the one with the largest minimum wins, and of
// equal minimums the last in list order; without such a tier, `base`. The one rule of the cart, the sale's
// expected prices and the server.
Decimal effectivePrice(const Decimal& base, const QList<PriceTier>& tiers, const Decimal& quantity);
// The same price, as a reference to `base` or to the winning tier's price (no copy made): valid while they
// are.
const Decimal& tierPrice(const Decimal& base, const QList<PriceTier>& tiers, const Decimal& quantity);

// The local copy of every product's tiers: {product id: [[min, price], ...]} with numbers or decimal texts.
// Anything unreadable in it empties the whole map: a partial map would price some products with stale tiers
// and others without any.
TiersByProduct parseTiers(const std::optional<QString>& copy);

// The first rule the tiers break against the product's normal price, as the message the form shows; none
// when they are valid (an empty list is).
std::optional<QString> priceTiersError(const Decimal& normalPrice, const QList<PriceTier>& tiers);

// The texts of the tier rows as the user typed them.
struct TierRowText {
    QString minQuantity;
    QString price;
};

// All rows or nothing: a row whose quantity or price cannot be read fails the whole reading.
std::optional<QList<PriceTier>> readTierRows(const QList<TierRowText>& rows);

// How a loaded tier fills its row: "2,5" and "1234,50".
TierRowText tierRowText(const PriceTier& tier);

} // namespace verallo
