#pragma once

#include "core/money/decimal.h"

#include <QString>

#include <optional>

namespace verallo {

// A rate the user typed ("410", "1.234,5"): read as an amount, where "." groups thousands and "," starts the
// decimals; only a value above 0 is a rate. Nothing otherwise.
std::optional<Decimal> parseRateValue(const QString& text);

} // namespace verallo
