#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

namespace verallo {

// How decimals cross the JSON edge. Reading accepts null (0), numbers and numeric strings and raises
// FormatException for anything else; writing gives the plain decimal text ("12.5", "-3"), never a JSON
// number, so no amount passes through a double. Round before writing when the receiver expects cents.
Decimal decimalFromJson(const Json& value);
Json decimalToJson(const Decimal& value);
// For a peer that takes a JSON number: the number written from the decimal's exact text, so a whole amount is
// an integer and "12.5" stays 12.5 (never a sum done in floating point).
Json decimalToJsonNumber(const Decimal& value);

// Lets models write `json["price"] = price` and `json.at("price").get<Decimal>()`.
void to_json(Json& json, const Decimal& value);
void from_json(const Json& json, Decimal& value);

} // namespace verallo
