#pragma once

#include "core/money/decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// The checks of the product form's fields: the message shown under the field, or none when it passes.
namespace product_rules {

// Names that show nothing (blank, or only invisible characters) are refused.
std::optional<QString> nameError(const QString& text);
// An amount of money: a number of 0 or more (Spanish grouping allowed) with at most 2 decimals, within the
// program's bounds (the refusal names `field`).
std::optional<QString> moneyError(const QString& text, const QString& field = QStringLiteral("Precio"));
// A stock quantity: 0 or more, whole unless the product allows fractions, within the program's bounds.
std::optional<QString> quantityError(const QString& text, bool allowsFraction,
                                     const QString& field = QStringLiteral("Cantidad"));
std::optional<QString> unitError(const QString& text);
// The cost may stay empty, unless a price or cost in another currency needs it; otherwise as moneyError.
std::optional<QString> costError(const QString& text, bool needsFx);
// Empty, or above 0 with at most 3 decimals, whole unless the product allows fractions.
std::optional<QString> packSizeError(const QString& text, bool allowsFraction);

} // namespace product_rules

// The currencies a price or cost may be typed in, in menu order.
const QStringList& formCurrencies();

// The CUP value of the amount typed in `text` (Spanish grouping allowed) in `currency` at `rate` CUP per
// unit: the amount itself for "CUP", else the product rounded half away from zero to `places` decimals. None
// when the text is no amount or the currency has no rate.
std::optional<Decimal> toCup(const QString& text, const QString& currency, int places,
                             const std::optional<Decimal>& rate);

// The note under a price or cost typed in another currency: "≈ 914 CUP a 365,50 por USD", "A 365,50 CUP por
// USD" while no amount is typed, "Sin tasa de EUR" without a rate. None for "CUP".
std::optional<QString> equivalentNote(const QString& text, const QString& currency, int places,
                                      const std::optional<Decimal>& rate);

// The text of a field whose currency changes from `from` to one at `toRate`: its CUP value divided by that
// rate, cut to 8 decimals and rounded to 2, as a plain decimal. None when either value is missing (the text
// then stays as typed).
std::optional<QString> convertedAmountText(const QString& text, const QString& from, int places,
                                           const std::optional<Decimal>& fromRate,
                                           const std::optional<Decimal>& toRate);

} // namespace verallo
