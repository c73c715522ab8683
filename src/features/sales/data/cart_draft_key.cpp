/*
 * Writes a cart as compact JSON and reads it back as a draft with its owner, discount and lines.
 * write and read share the short keys, so a change to one needs the same change in the other.
 * Reading is strict: parts are fetched with field and checked for their type, and the first
 * missing key or wrong type throws a FormatException, so a draft comes back whole or not at all.
 */
#include "features/sales/data/cart_draft_key.h"

#include "core/errors.h"
#include "core/json/json_decimal.h"

namespace verallo {

namespace {

Json optionalDecimal(const std::optional<Decimal>& value) {
    // Written as null and not left out, because field throws on a missing key when the draft is
    // read.
    return value ? decimalToJson(*value) : Json(nullptr);
}

// Tells a missing key from a null one: the first throws, the second is returned for the optional
// readers to turn into no value. The reference points into the object, which must outlive it.
const Json& field(const Json& object, const char* key) {
    if (!object.is_object())
        throw FormatException(QStringLiteral("A kept cart part is not an object"));
    auto it = object.find(key);
    if (it == object.end())
        throw FormatException(QStringLiteral("A kept cart lacks \"%1\"").arg(QLatin1String(key)));
    return *it;
}

QString text(const Json& value, const char* key) {
    if (!value.is_string())
        throw FormatException(QStringLiteral("\"%1\" of a kept cart is not text").arg(QLatin1String(key)));
    return qstr(value.get<std::string>());
}

std::optional<QString> optionalText(const Json& value, const char* key) {
    if (value.is_null())
        return std::nullopt;
    return text(value, key);
}

Decimal decimalText(const Json& value, const char* key) {
    return Decimal::parse(text(value, key));
}

std::optional<Decimal> optionalDecimalText(const Json& value, const char* key) {
    if (value.is_null())
        return std::nullopt;
    return decimalText(value, key);
}

// A tier value: its text, or a JSON number as older copies may hold.
Decimal tierValue(const Json& value) {
    // Prices, quantities and discounts outside the tiers must be text; only tiers accept numbers
    // as well.
    if (value.is_number())
        return decimalFromJson(value);
    return decimalText(value, "t");
}

CartLine lineOf(const Json& line) {
    const Json& fraction = field(line, "f");
    if (!fraction.is_boolean())
        throw FormatException(QStringLiteral("\"f\" of a kept cart is not a boolean"));
    const Json& tiers = field(line, "t");
    if (!tiers.is_array())
        throw FormatException(QStringLiteral("\"t\" of a kept cart is not a list"));
    QList<PriceTier> parsed;
    for (const Json& tier : tiers) {
        // Exactly two parts, minimum quantity first and unit price second, as write lays them out.
        if (!tier.is_array() || tier.size() != 2)
            throw FormatException(QStringLiteral("A kept tier is not a pair"));
        parsed.append(PriceTier{tierValue(tier[0]), tierValue(tier[1])});
    }
    return CartLine(text(field(line, "id"), "id"), text(field(line, "n"), "n"),
                    decimalText(field(line, "p"), "p"), decimalText(field(line, "q"), "q"),
                    fraction.get<bool>(), optionalDecimalText(field(line, "d"), "d"), std::move(parsed));
}

} // namespace

QString CartDraftKey::write(const Cart& cart, const std::optional<QString>& userId) {
    if (cart.isEmpty())
        return QString();
    Json lines = Json::array();
    for (const CartLine& line : cart.lines()) {
        // Made an array from the start, so a line without tiers is kept as an empty list and not
        // as null, which lineOf refuses.
        Json tiers = Json::array();
        for (const PriceTier& tier : line.tiers())
            tiers.push_back(Json::array({decimalToJson(tier.minQuantity), decimalToJson(tier.unitPriceCup)}));
        lines.push_back(Json{{"id", sstr(line.productId())},
                             {"n", sstr(line.name())},
                             {"p", decimalToJson(line.unitPrice())},
                             {"q", decimalToJson(line.quantity())},
                             {"f", line.allowsFraction()},
                             {"d", optionalDecimal(line.lineDiscount())},
                             {"t", std::move(tiers)}});
    }
    const Json kept{{"u", userId ? Json(sstr(*userId)) : Json(nullptr)},
                    {"d", optionalDecimal(cart.orderDiscount())},
                    {"lines", std::move(lines)}};
    return qstr(kept.dump());
}

CartDraftKey::Draft CartDraftKey::read(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Exceptions are off here, so broken JSON comes back as a discarded value and is reported
    // below with the same FormatException type as other damage.
    const Json kept = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (kept.is_discarded())
        throw FormatException(QStringLiteral("A kept cart is not JSON"));
    Draft draft;
    // The owner is only handed back; it is not compared with the signed-in user here.
    draft.userId = optionalText(field(kept, "u"), "u");
    draft.orderDiscount = optionalDecimalText(field(kept, "d"), "d");
    const Json& lines = field(kept, "lines");
    if (!lines.is_array())
        throw FormatException(QStringLiteral("\"lines\" of a kept cart is not a list"));
    for (const Json& line : lines)
        draft.lines.append(lineOf(line));
    return draft;
}

} // namespace verallo
