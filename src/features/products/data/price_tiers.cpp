/*
 * Picks the unit price for a quantity and carries price tiers between their three forms: JSON,
 * decimals and the texts of the form's rows. For editing, tierRowText fills a row, readTierRows
 * turns the rows back into decimals and priceTiersError judges the result. Choosing a price does
 * not rely on those checks: it accepts tiers in whatever order and skips the ones that do not
 * lower the normal price.
 */
#include "features/products/data/price_tiers.h"

#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"

namespace verallo {

namespace {

const QString kFillEveryTier = QStringLiteral("Escribe la cantidad y el precio de cada escalón");

// A tier item as its text: the copy holds numbers or texts.
Decimal tierItem(const Json& item) {
    // A number is turned back into its JSON text before parsing, so 0.1 becomes the decimal 0.1
    // and not the nearest binary fraction.
    if (item.is_string())
        return Decimal::parse(qstr(item.get<std::string>()));
    if (item.is_number())
        return Decimal::parse(qstr(item.dump()));
    throw FormatException(QStringLiteral("A tier item must be a number or a text"));
}

} // namespace

Decimal effectivePrice(const Decimal& base, const QList<PriceTier>& tiers, const Decimal& quantity) {
    return tierPrice(base, tiers, quantity);
}

// With a base of 100 and tiers 3 at 90 and 10 at 80, a quantity of 5 gives 90, 10 gives 80 and 2
// gives the base. The result may point into `base` or `tiers`, so neither may be a temporary that
// ends before the result is used.
const Decimal& tierPrice(const Decimal& base, const QList<PriceTier>& tiers, const Decimal& quantity) {
    const Decimal* best = &base;
    static const Decimal zero;
    const Decimal* bestMin = &zero;
    // Skipping only strictly smaller minimums lets a later tier with an equal minimum replace the
    // earlier one. Starting from zero also rules out negative minimums.
    for (const PriceTier& tier : tiers) {
        // A tier is judged against the normal price, never against the best so far.
        if (tier.minQuantity > quantity || tier.minQuantity < *bestMin || !(tier.unitPriceCup < base))
            continue;
        best = &tier.unitPriceCup;
        bestMin = &tier.minQuantity;
    }
    return *best;
}

Json PriceTier::toJson() const {
    return Json{{"min_quantity", minQuantity.toStdString()}, {"unit_price_cup", unitPriceCup.toStdString()}};
}

TiersByProduct parseTiers(const std::optional<QString>& copy) {
    if (!copy)
        return {};
    try {
        // Invalid JSON and unreadable items throw and are logged in the catch, while a wrong shape
        // returns an empty map without a log line.
        const Json root = Json::parse(sstr(*copy));
        if (!root.is_object())
            return {};
        TiersByProduct tiers;
        for (const auto& [productId, list] : root.items()) {
            if (!list.is_array())
                return {};
            QList<PriceTier> parsed;
            for (const Json& tier : list) {
                if (!tier.is_array() || tier.size() != 2)
                    return {};
                parsed.append(PriceTier{tierItem(tier[0]), tierItem(tier[1])});
            }
            tiers[qstr(productId)] = parsed;
        }
        return tiers;
    } catch (...) {
        // A partial map would price some products with stale tiers; none at all is the safe reading.
        qCWarning(lcDatabase).noquote()
            << "price tiers copy unreadable:" << errorLogText(std::current_exception());
        return {};
    }
}

// The message spells out the 5, so it has to change together with kMaxPriceTiers.
std::optional<QString> priceTiersError(const Decimal& normalPrice, const QList<PriceTier>& tiers) {
    if (tiers.size() > kMaxPriceTiers)
        return QStringLiteral("Máximo 5 escalones");
    const Decimal zero;
    for (qsizetype i = 0; i < tiers.size(); ++i) {
        const PriceTier& tier = tiers[i];
        if (tier.minQuantity <= zero || tier.unitPriceCup <= zero)
            return kFillEveryTier;
        if (tier.unitPriceCup >= normalPrice)
            return QStringLiteral("Cada precio debe ser menor que el normal (") + Money::cup(normalPrice) +
                   QLatin1Char(')');
        // Comparing neighbours is enough to order the whole list: 3 at 90 then 10 at 80 passes, 3
        // at 90 then 10 at 95 fails on its price.
        if (i > 0 && tier.minQuantity <= tiers[i - 1].minQuantity)
            return QStringLiteral("Las cantidades deben ir de menor a mayor");
        if (i > 0 && tier.unitPriceCup >= tiers[i - 1].unitPriceCup)
            return QStringLiteral("El precio debe bajar al subir la cantidad");
    }
    return std::nullopt;
}

std::optional<QList<PriceTier>> readTierRows(const QList<TierRowText>& rows) {
    QList<PriceTier> tiers;
    for (const TierRowText& row : rows) {
        QString quantityText = row.minQuantity;
        // Both decimal marks are accepted and inner spaces dropped, so "1 000,5" is parsed as
        // "1000.5".
        quantityText.replace(QLatin1Char(','), QLatin1Char('.'));
        quantityText = quantityText.trimmed();
        quantityText.remove(QLatin1Char(' '));
        const std::optional<Decimal> quantity = Decimal::tryParse(quantityText);
        const std::optional<Decimal> price = Money::tryParseAmount(row.price);
        if (!quantity || !price)
            return std::nullopt;
        tiers.append(PriceTier{*quantity, *price});
    }
    return tiers;
}

TierRowText tierRowText(const PriceTier& tier) {
    QString quantity = tier.minQuantity.toFixed(3);
    // Zeros are cut only after a decimal point, so 2.500 becomes 2.5 and 10.000 becomes 10 without
    // losing the zero of the ten. The comma goes in last because these tests look for a point.
    if (quantity.contains(QLatin1Char('.'))) {
        while (quantity.endsWith(QLatin1Char('0')))
            quantity.chop(1);
        if (quantity.endsWith(QLatin1Char('.')))
            quantity.chop(1);
    }
    quantity.replace(QLatin1Char('.'), QLatin1Char(','));
    QString price = Money::amount(tier.unitPriceCup);
    // The dots in a formatted amount group thousands; the field takes 1234,50 and not 1.234,50.
    price.remove(QLatin1Char('.'));
    return TierRowText{quantity, price};
}

} // namespace verallo
