#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QList>
#include <QString>

namespace verallo {

// One product the shop should order again, as "restock_suggestions" advises it.
struct RestockSuggestion {
    QString name;
    // How much to order; 0 when the server sent null.
    Decimal suggestedQty;
    QString unit;

    // Reads "name", "suggested_qty" (number or decimal text) and "unit"; FormatException for an object
    // without them in those forms.
    static RestockSuggestion fromJson(const Json& map);
    bool operator==(const RestockSuggestion& other) const = default;
};

// The shop's restock suggestions in the server's order: "restock_suggestions" within 20 s for an
// administrator; empty for anybody else and without a membership. Dropped when nothing watches it.
extern const FutureProvider<QList<RestockSuggestion>> restockProvider;

} // namespace verallo
