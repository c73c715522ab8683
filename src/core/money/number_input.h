#pragma once

#include "core/money/decimal.h"

#include <QString>

#include <optional>
#include <variant>

namespace verallo {

// The one rule for the numbers a user types, in every screen: what a shop can mean by an amount or a
// quantity. Money has at most the currency's 2 decimals and stays below kMaxAmount; a quantity has at most 3
// decimals, a whole number for a product sold in whole units, and stays below kMaxQuantity. Signs only where
// the field takes one. Each refusal names the field as the screen shows it.
struct NumberRule {
    enum class Kind {
        // An amount of money, read as the user types it ("1.234,56" groups thousands).
        Money,
        // A quantity of goods ("1,5" and "1.5" are one and a half).
        Quantity,
    };

    Kind kind = Kind::Money;
    // The field as the user knows it: "Costo de Refresco", "Monto pagado".
    QString field;
    // A quantity of a product sold in whole units.
    bool wholeUnits = false;
    bool allowNegative = false;
    bool allowZero = true;

    static NumberRule money(QString field) { return NumberRule{Kind::Money, std::move(field)}; }
    static NumberRule quantity(QString field, bool wholeUnits) {
        return NumberRule{Kind::Quantity, std::move(field), wholeUnits};
    }
    NumberRule positive() const {
        NumberRule rule = *this;
        rule.allowZero = false;
        rule.allowNegative = false;
        return rule;
    }
    NumberRule signedValue() const {
        NumberRule rule = *this;
        rule.allowNegative = true;
        return rule;
    }
};

// 1.000.000.000.000: more than any shop's amount, far less than what breaks a sum.
inline const Decimal kMaxAmount = Decimal::pow10(12);
// 1.000.000.000 units of one product.
inline const Decimal kMaxQuantity = Decimal::pow10(9);

// The number `text` holds under `rule`, or the message that refuses it ("<field>: ..."). Exponents
// ("1e30") are not numbers a user writes and are refused like any other text.
std::variant<Decimal, QString> readNumber(const QString& text, const NumberRule& rule);

// The refusal of `value` under `rule`, or empty when it stands: for a number that did not come from a typed
// text (a figure a screen computed, a prefilled one).
QString refusalOf(const Decimal& value, const NumberRule& rule);

// The refusal a readNumber gave, or none when it read a number.
inline std::optional<QString> refusalIn(const std::variant<Decimal, QString>& read) {
    if (const QString* refusal = std::get_if<QString>(&read))
        return *refusal;
    return std::nullopt;
}

} // namespace verallo
