#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One product the shop should order again, as "restock_suggestions" advises it.
struct RestockSuggestion {
    // A name the server sent as another value shows by its text form.
    QString name;
    // How much to order; 0 when the server sent null.
    Decimal suggestedQty;
    QString unit;
    // 0 or less is sold out.
    Decimal stock;
    // How many days the stock lasts; none when the server cannot tell (low stock without a figure).
    std::optional<Decimal> daysLeft;

    // Reads "name", "suggested_qty", "unit", "stock" and "days_left" (amounts as numbers or decimal texts);
    // FormatException for an amount or a unit in another form.
    static RestockSuggestion fromJson(const Json& map);
    bool operator==(const RestockSuggestion& other) const = default;
};

// The shop's restock suggestions in the server's order: "restock_suggestions" within 20 s for an
// administrator; empty for anybody else and without a membership. Dropped when nothing watches it.
extern const FutureProvider<QList<RestockSuggestion>> restockProvider;

// What one of the administrators' advice procedures ({p_business}, 20 s) answers, which must be a list
// (FormatException otherwise); an empty list without asking for anybody else and without a membership.
QCoro::Task<Json> adviceRows(Ref& ref, QString procedure);

} // namespace verallo
