#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace verallo {

// The kind of a catalogue discount, in the order the editor offers them.
enum class DiscountKind { Percent, Price };

// "percent" or "price", as the server names them.
QString discountKindCode(DiscountKind kind);

// A product's discount in the online catalogue: a percentage off, or a promotional price in CUP, until a
// last day when it has one. It changes only what the catalogue's customers pay.
struct ProductDiscount {
    DiscountKind kind = DiscountKind::Percent;
    // The percentage for Percent, the promotional price in CUP for Price.
    Decimal value;
    std::optional<QDate> endsOn;

    // The discount of a "products" row: none unless "discount_kind" is "percent" or "price"; a missing value
    // reads as 0 and a last day that is not a date text as none.
    static std::optional<ProductDiscount> fromRow(const Json& row);
    bool operator==(const ProductDiscount& other) const = default;
};

// The catalogue price of `normalPrice` after the discount, rounded half away from zero to 2 decimals; none
// for a percentage outside 0.01..99.99 or a promotional price that is negative or not below the normal one.
std::optional<Decimal> discountedPrice(const Decimal& normalPrice, DiscountKind kind, const Decimal& value);

// What is wrong with a discount as typed, in Spanish; none when it can be sent. `valueText` is read with
// Spanish grouping; a last day before `now`'s local calendar day is refused.
std::optional<QString> discountError(const Decimal& normalPrice, DiscountKind kind, const QString& valueText,
                                     const std::optional<QDate>& lastDay, const QDateTime& now);

// What to tell the user when the server refused a discount: its codes in words, the friendly text of any
// other failure.
QString discountServerError(const std::exception_ptr& error);

} // namespace verallo
