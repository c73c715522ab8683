#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How the fields of a server sale row (`sales` with its `sale_items`) are read, for every reader of such rows
// (the receipt of a past sale, the history). Each raises FormatException for a value of the wrong kind.
namespace verallo::sale_fields {

// The member `key` of `object`; null when it is absent.
const Json& field(const Json& object, const char* key);
// Null gives none; anything else reads as Money::parse does.
std::optional<Decimal> optionalAmount(const Json& value);
// Null gives none; text gives the text.
std::optional<QString> optionalText(const Json& value, const char* key);
bool textEquals(const Json& value, const char* expected);
// "sold_at" of `row` in local time; it must be an ISO-8601 text.
QDateTime soldAt(const Json& row);
// The integer part of a number; none for null.
std::optional<qint64> saleNumber(const Json& value);

} // namespace verallo::sale_fields
