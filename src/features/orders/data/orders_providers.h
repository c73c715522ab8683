#pragma once

#include "core/json/json.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The latest catalogue orders of the business, newest first, as the server sends their rows.
struct CatalogOrders {
    std::vector<Json> rows;
    // When the copy shown was saved; none for a fresh read.
    std::optional<QDateTime> savedAt;

    bool operator==(const CatalogOrders& other) const = default;
};

// The offline-cache key of the business's orders: "orders:" + business id.
QString catalogOrdersKey(const QString& businessId);

// The orders, read while something watches them and dropped when nothing does: fresh from the server within
// 15 s, else the copy kept from the last read (with its time). Nothing without a membership; a permanent
// refusal, or a failure with no copy kept, is the provider's error. Read again when the membership changes.
extern const FutureProvider<CatalogOrders> catalogOrdersProvider;

// How many catalogue orders wait for the administrator's confirmation: read from the server while something
// watches it, and dropped when nothing does. 0 for a seller, without a membership and on any failure of the
// read; a failure of the membership itself is passed on.
extern const FutureProvider<int> pendingOrdersCountProvider;

// The status the server gives the order `orderId` now, from a fresh read of the list (which the screens then
// show); none when the server could not be asked or the order is not among the latest. What a write whose
// answer was lost is judged by before anything is sent again.
QCoro::Task<std::optional<QString>> orderStatusNow(ProviderContainer& container, Json orderId);

// Reads the list and the count again, without waiting for them (the pull, and after every change of an
// order).
void refreshOrders(ProviderContainer& container);

} // namespace verallo
