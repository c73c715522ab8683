#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QString>

#include <optional>
#include <string>

namespace verallo {

// Parsing, rounding and the Spanish-style texts of amounts and quantities. Amounts print with "." between
// thousands and "," before two decimals, which are left out when they are ",00".
class Money {
public:
    Money() = delete;

    // Server and database values: null gives 0; a JSON number reads through its shortest round-trip text (an
    // integer exactly); a string is parsed as a decimal. Anything else, and any text that is not a decimal
    // (the empty text too), raises FormatException.
    static Decimal parse(const Json& value);
    static Decimal parse(const QString& text);
    static Decimal parse(const std::string& text);
    static Decimal parse(const char* text);

    // Half away from zero at `places` decimals; never gives -0.
    static Decimal round(const Decimal& value, int places = 2);

    // Lenient reading of quantities and percentages the user typed: whitespace removed, "," read as ".".
    // Never raises; nothing when the text is not a number.
    static std::optional<Decimal> tryParse(const QString& text) noexcept;
    // Amounts the user typed, where "1.234,56" and "1.500" use "." to group thousands. Never raises.
    static std::optional<Decimal> tryParseAmount(const QString& text) noexcept;

    static QString amount(const Decimal& value);
    static QString cur(const Decimal& value, const QString& currency);
    static QString cup(const Decimal& value);
    static QString usd(const std::optional<Decimal>& value);
    // At most 3 decimals, trailing zeros dropped, "," before the decimals, no grouping.
    static QString qty(const Decimal& value);
    // What an amount field is prefilled with: every decimal kept, "," before them, no grouping ("8,333",
    // "1250"), so that tryParseAmount reads the same value back (a "." there groups thousands: "8.333" would
    // read as 8333).
    static QString fieldText(const Decimal& value);

    // CUP at `rate` CUP per dollar, rounded to cents; nothing when the rate is missing or not above zero.
    static std::optional<Decimal> cupToUsd(const Decimal& amount, const std::optional<Decimal>& rate);

    // The base currency of the loaded payment configuration, shown by `cup`. "CUP" until one is loaded.
    static QString baseCurrencyLabel();
    static void setBaseCurrencyLabel(const QString& label);
};

} // namespace verallo
