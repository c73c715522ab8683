#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One dollar rate the business has had, as its history shows it.
struct RateHistoryRow {
    // Units of the base currency per dollar; 0 when the server gave none.
    Decimal cupPerUnit;
    // Written by hand rather than taken from the market.
    bool manual = false;
    // Local time; none when the server gave no readable time.
    std::optional<QDateTime> fetchedAt;

    // A row of `exchange_rates` ("cup_per_unit" a number, decimal text or null, "source", "fetched_at" an
    // ISO-8601 text). Raises FormatException for a row that is not an object or a value that is not a number.
    static RateHistoryRow fromJson(const Json& row);

    bool operator==(const RateHistoryRow& other) const = default;
};

// The offline-cache key of the business's rate history: "rates:" + business id.
QString rateHistoryKey(const QString& businessId);

// The last 15 dollar rates of the current business, newest first, read within 15 s (or, failing that, the
// last copy kept); empty without a membership. Read again whenever the current rate is; dropped when nobody
// watches it.
extern const FutureProvider<QList<RateHistoryRow>> rateHistoryProvider;

} // namespace verallo
