#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// One rate of the business: how many units of the base currency one unit of `currency` is worth.
struct RateInfo {
    QString currency;
    std::optional<Decimal> value;
    // The server's id of the rate, sent with sales.
    std::optional<QString> rateId;
    // "auto" or "manual".
    std::optional<QString> mode;
    // Local time.
    std::optional<QDateTime> fetchedAt;

    // One element of the "rates" of "business_rates": "currency" and "quote" texts, "value" a number, a
    // decimal text or null, "rate_id", "mode" and "source" texts or null, "fetched_at" an ISO-8601 text or
    // null. Raises FormatException for anything else.
    static RateInfo fromJson(const Json& json);
    // A value that can convert: present and above 0.
    bool hasValue() const { return value && value->sign() > 0; }

    bool operator==(const RateInfo& other) const = default;
};

} // namespace verallo
