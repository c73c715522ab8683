/*
 * Reads typed text as an amount and keeps it only above zero: "410" passes, "0" gives nothing.
 */
#include "features/payments/data/rate_value.h"

#include "core/money/money.h"

namespace verallo {

std::optional<Decimal> parseRateValue(const QString& text) {
    const std::optional<Decimal> value = Money::tryParseAmount(text);
    if (!value || value->sign() <= 0)
        return std::nullopt;
    return value;
}

} // namespace verallo
