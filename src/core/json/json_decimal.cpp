/*
 * Reads decimals through Money::parse and writes them from their plain text. The to_json and
 * from_json hooks, which the JSON library finds by argument type, reuse those conversions.
 */
#include "core/json/json_decimal.h"

#include "core/money/money.h"

namespace verallo {

Decimal decimalFromJson(const Json& value) {
    return Money::parse(value);
}

Json decimalToJson(const Decimal& value) {
    return Json(value.toStdString());
}

Json decimalToJsonNumber(const Decimal& value) {
    return Json::parse(value.toStdString());
}

void to_json(Json& json, const Decimal& value) {
    json = decimalToJson(value);
}

void from_json(const Json& json, Decimal& value) {
    value = decimalFromJson(json);
}

} // namespace verallo
