/*
 * Checks the texts of the product form and converts its amounts between currencies. Each check
 * returns the message to show, or none when the text is acceptable, going from whether it can be
 * read, through decimals, to the program's general bounds. Conversions go through CUP: toCup is
 * the shared step behind both the note under a field and the rewriting of an amount when its
 * currency changes.
 */
#include "features/products/data/product_form_rules.h"

#include "core/money/money.h"
#include "core/money/number_input.h"
#include "core/text/visible.h"

namespace verallo {

namespace product_rules {

namespace {

const QString kFraction = QStringLiteral("Quita los decimales o activa «Fraccionable»");

// The program's bounds of numbers (NumberRule) over what the form's own checks let through.
std::optional<QString> beyondBounds(const Decimal& value, const NumberRule& rule) {
    // An empty refusal means the value is within bounds, and it becomes none to match the other
    // checks.
    QString refusal = refusalOf(value, rule);
    return refusal.isEmpty() ? std::nullopt : std::optional<QString>(std::move(refusal));
}

} // namespace

std::optional<QString> nameError(const QString& text) {
    if (rendersAsNothing(text))
        return QStringLiteral("Escribe el nombre del producto");
    return std::nullopt;
}

std::optional<QString> moneyError(const QString& text, const QString& field) {
    const std::optional<Decimal> amount = Money::tryParseAmount(text);
    // Exponent forms such as 1e3 are refused by their letter, whatever the parser makes of them.
    if (!amount || amount->isNegative() || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return QStringLiteral("Escribe un importe con números, por ejemplo 1500");
    // Rounding changes the value only when there are further digits that count: 10.555 is refused,
    // 10.50 passes.
    if (Money::round(*amount, 2) != *amount)
        return QStringLiteral("Usa como máximo 2 decimales");
    return beyondBounds(*amount, NumberRule::money(field));
}

std::optional<QString> quantityError(const QString& text, bool allowsFraction, const QString& field) {
    const std::optional<Decimal> quantity = Money::tryParse(text);
    if (!quantity || quantity->isNegative() || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return QStringLiteral("Escribe una cantidad con números (0 o más)");
    if (!allowsFraction && !quantity->isInteger())
        return kFraction;
    return beyondBounds(*quantity, NumberRule::quantity(field, !allowsFraction));
}

std::optional<QString> unitError(const QString& text) {
    if (rendersAsNothing(text))
        return QStringLiteral("Elige cómo se vende (unidad, libra, caja…)");
    return std::nullopt;
}

std::optional<QString> costError(const QString& text, bool needsFx) {
    // Only a completely empty text counts as no cost; spaces alone go on to moneyError.
    if (text.isEmpty()) {
        if (needsFx)
            return QStringLiteral("Escribe el costo: con USD o EUR es obligatorio");
        return std::nullopt;
    }
    return moneyError(text, QStringLiteral("Costo"));
}

std::optional<QString> packSizeError(const QString& text, bool allowsFraction) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Decimal> size = Money::tryParse(text);
    // Zero is refused here, unlike in quantityError, because having no pack size is expressed by
    // leaving the field blank.
    if (!size || size->sign() <= 0)
        return QStringLiteral("Escribe un número mayor que 0, o déjalo vacío");
    const std::optional<int> decimals = size->scale();
    // A size whose scale cannot be given is treated like one with too many decimals.
    if (!decimals || *decimals > 3)
        return QStringLiteral("Usa como máximo 3 decimales");
    if (!allowsFraction && !size->isInteger())
        return kFraction;
    return beyondBounds(*size, NumberRule::quantity(QStringLiteral("Paquete"), !allowsFraction));
}

} // namespace product_rules

const QStringList& formCurrencies() {
    static const QStringList currencies{QStringLiteral("CUP"), QStringLiteral("USD"), QStringLiteral("EUR")};
    return currencies;
}

// Gives none when the text is unreadable or the rate is missing, and that holds for CUP too, so a
// CUP amount also needs some rate. CUP comes back as typed, without rounding to `places`; 3.5 USD
// at 120 gives 420.
std::optional<Decimal> toCup(const QString& text, const QString& currency, int places,
                             const std::optional<Decimal>& rate) {
    const std::optional<Decimal> amount = Money::tryParseAmount(text);
    if (!amount || !rate)
        return std::nullopt;
    if (currency == QLatin1String("CUP"))
        return amount;
    return Money::round(*amount * *rate, places);
}

std::optional<QString> equivalentNote(const QString& text, const QString& currency, int places,
                                      const std::optional<Decimal>& rate) {
    if (currency == QLatin1String("CUP"))
        return std::nullopt;
    // The missing rate is reported before the text is read, so below this a failed conversion can
    // only mean an unreadable amount, and the note then shows just the rate.
    if (!rate)
        return QStringLiteral("Sin tasa de ") + currency;
    const std::optional<Decimal> cup = toCup(text, currency, places, rate);
    if (!cup)
        return QStringLiteral("A ") + Money::amount(*rate) + QStringLiteral(" CUP por ") + currency;
    return QStringLiteral("≈ ") + Money::amount(*cup) + QStringLiteral(" CUP a ") + Money::amount(*rate) +
           QStringLiteral(" por ") + currency;
}

// Converts by way of CUP: 10 USD at 300 is 3000 CUP, which at 330 per EUR becomes 9.09. With CUP
// as the target, a `toRate` of 1 leaves the CUP amount as it is, apart from rounding.
std::optional<QString> convertedAmountText(const QString& text, const QString& from, int places,
                                           const std::optional<Decimal>& fromRate,
                                           const std::optional<Decimal>& toRate) {
    const std::optional<Decimal> cup = toCup(text, from, places, fromRate);
    // A zero rate would divide by zero below, so it counts as no rate.
    if (!cup || !toRate || toRate->sign() <= 0)
        return std::nullopt;
    // 3000 / 330 has no end in decimals, so the quotient is cut to 8 places, 9.09090909, before
    // rounding to the 2 that moneyError allows.
    return Money::fieldText(Money::round((*cup / *toRate).truncate(8), 2));
}

} // namespace verallo
