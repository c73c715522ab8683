/*
 * Reads a typed number under a NumberRule and gives either the Decimal or a Spanish message that
 * says why it is refused. readNumber filters the text, parses it with the Money reader that fits
 * the kind, and passes the result to refusalOf, which also serves figures nobody typed. The checks
 * run in a fixed order, and the first that fails words the message.
 */
#include "core/money/number_input.h"

#include "core/money/money.h"

namespace verallo {

namespace {

constexpr int kMoneyDecimals = 2;
constexpr int kQuantityDecimals = 3;
// Far more than any number below the bounds needs, grouping dots and a comma included; longer texts are
// refused before they are read.
constexpr int kMaxTypedLength = 40;

QString refused(const NumberRule& rule, const QString& why) {
    return rule.field + QStringLiteral(": ") + why;
}

QString tooLarge(const NumberRule& rule) {
    const bool money = rule.kind == NumberRule::Kind::Money;
    const Decimal largest = money ? kMaxAmount - Decimal::pow10(-kMoneyDecimals) : kMaxQuantity - Decimal(1);
    return refused(rule, QStringLiteral("es demasiado grande (el máximo es ") + Money::amount(largest) +
                             QStringLiteral(")."));
}

} // namespace

QString refusalOf(const Decimal& value, const NumberRule& rule) {
    const bool money = rule.kind == NumberRule::Kind::Money;
    if (value.isNegative() && !rule.allowNegative)
        return refused(rule, QStringLiteral("no puede ser negativo."));
    if (value.isZero() && !rule.allowZero)
        return refused(rule, QStringLiteral("debe ser mayor que cero."));
    // The absolute value makes the bound hold on both sides where negatives are allowed.
    if (value.abs() >= (money ? kMaxAmount : kMaxQuantity))
        return tooLarge(rule);
    // A value with too many decimals differs from its own rounding: 1.005 becomes 1.01 and is
    // refused, while 1.50 stays equal and passes.
    if (money && value.round(kMoneyDecimals) != value)
        return refused(rule, QStringLiteral("usa como máximo 2 decimales (los centavos)."));
    // Comes before the three-decimals check, so 1.2345 of a whole-unit product is answered with
    // the message about whole units.
    if (!money && rule.wholeUnits && !value.isInteger())
        return refused(rule,
                       QStringLiteral("este producto se vende por unidades enteras: quita los decimales."));
    if (!money && value.round(kQuantityDecimals) != value)
        return refused(rule, QStringLiteral("usa como máximo 3 decimales."));
    return {};
}

std::variant<Decimal, QString> readNumber(const QString& text, const NumberRule& rule) {
    const QString typed = text.trimmed();
    const QString notANumber = refused(rule, QStringLiteral("escribe solo números (ej. 150)."));
    if (typed.isEmpty() || typed.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return notANumber;
    if (typed.size() > kMaxTypedLength)
        return tooLarge(rule);
    // The kind decides what a point means: "1.500" is 1500 as money and 1.5 as a quantity.
    const std::optional<Decimal> value =
        rule.kind == NumberRule::Kind::Money ? Money::tryParseAmount(typed) : Money::tryParse(typed);
    if (!value)
        return notANumber;
    if (QString refusal = refusalOf(*value, rule); !refusal.isEmpty())
        return refusal;
    return *value;
}

} // namespace verallo
