#pragma once

#include "core/database/records.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>

namespace verallo {

// Sales made on this device that the server has not confirmed yet.
struct PendingSales {
    int count = 0;
    Decimal total; // base currency

    bool operator==(const PendingSales& other) const = default;
};

// The "create_sale" operations among `ops` that are still pending or being sent, sold within [start, end) of
// the business clock (`start` and `end` are business wall times, see business_time.h). A sale's time is its
// "p_sold_at", or the operation's creation time when that is missing or unreadable. Its total is
// Σ(round2(quantity × expected unit price) − line discount) − order discount. A sale whose payload or
// amounts cannot be read counts for nothing.
PendingSales pendingSales(const QList<OutboxOp>& ops, const QDateTime& start, const QDateTime& end);

} // namespace verallo
