#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace verallo {

// Amounts by payment-method code, in the order they were entered or listed.
using CodeAmounts = std::vector<std::pair<QString, Decimal>>;

// The amount of `code` in `amounts`; none when the code is not there.
std::optional<Decimal> amountOf(const CodeAmounts& amounts, const QString& code);
// {code: decimal text} in the order of `amounts`.
Json codeAmountsJson(const CodeAmounts& amounts);

// The current user's open cash shift as this device knows it.
struct ShiftInfo {
    QString id;
    // Local time.
    QDateTime startedAt;
    // The opening float in the base cash code.
    Decimal opening;
    // The opening float of each other cash code.
    CodeAmounts extra;

    // {"id", "started" (local ISO-8601 without a zone), "opening", "extra"}, in this order; amounts as their
    // shortest decimal text.
    Json toJson() const;
    QString toText() const;
    // The copy kept on the device; none for an absent or empty text and for anything that does not read
    // as a shift. Never raises.
    static std::optional<ShiftInfo> fromJson(const std::optional<QString>& text) noexcept;
    // An object from code to amount (absent amounts are 0); null is the empty map. FormatException for any
    // other value or an amount that is not a decimal.
    static CodeAmounts parseExtra(const Json& value);

    // This shift under `id`, started at `startedAt`.
    ShiftInfo withId(QString id, QDateTime startedAt) const;

    bool operator==(const ShiftInfo& other) const = default;
};

} // namespace verallo
