#pragma once

#include "core/money/decimal.h"

#include <QString>

#include <optional>

namespace verallo {

// What a received line knows when it tells how its cost moved.
struct CostNoticeInput {
    // The product's unit cost before this receipt, in the base currency; none when unknown (sellers).
    std::optional<Decimal> previousCost;
    // The line's unit cost now, converted to the base currency; none while it cannot be read.
    std::optional<Decimal> newCost;
    // The quantity received; none while it cannot be read.
    std::optional<Decimal> quantity;
    // The sale price typed on the line, else the product's stored one.
    Decimal salePrice;
    // The stock on hand before this receipt, pending sales taken off.
    Decimal available;
    // The shop's cost method ("average" or "last"); none while it loads.
    std::optional<QString> costMethod;
    // The product's sale price before this receipt, at which it earned its margin on the previous cost; none
    // for the sale price itself. Once the suggestion is applied the sale price has moved, but the margin to
    // keep has not.
    std::optional<Decimal> priceBefore;

    bool operator==(const CostNoticeInput& other) const = default;
};

// The notice under a received line. Empty when nothing applies.
struct CostNotice {
    enum class Change {
        None,
        // "Compraste más barato (…)": the cost fell by 1 % or more.
        Cheaper,
        // "Antes pagabas …": the cost rose by 1 % or more, with the margin and perhaps a suggested price.
        Dearer,
    };
    Change change = Change::None;
    QString changeText;
    // The whole sale price that keeps the margin; only on a rise, and only above the present sale price.
    std::optional<Decimal> suggestedPrice;
    // "Costo promedio nuevo: …" when the shop values its stock at average cost.
    std::optional<QString> averageText;

    bool isEmpty() const { return change == Change::None && !averageText; }
    bool operator==(const CostNotice& other) const = default;
};

// The notice of a received line: how the unit cost moved against the previous one (from a change of 1 %
// either way), what that leaves of the margin at the sale price (said to fall only when it is below the one
// earned before), the whole sale price that keeps the margin of the price before (rounded up on the exact
// fraction, to 5 from a sale price of 50) while the sale price is below it, and the new average cost. A
// quotient without a finite decimal form is cut to 6 decimals before it is rounded.
CostNotice costNotice(const CostNoticeInput& input);

// A change in percent as the notice writes it: "+" above zero, one decimal rounded half away from zero, a
// decimal comma and " %" ("+20,0 %", "-12,3 %").
QString percentChangeText(const Decimal& change);

// Remembers `now` as the line's suggested price in `last`; true when the line is to give its haptic cue: the
// suggestion changed to a price (once when it first shows or changes, not on every rebuild).
bool takeSuggestion(std::optional<Decimal>& last, const std::optional<Decimal>& now);

} // namespace verallo
