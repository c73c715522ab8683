#pragma once

#include "core/database/records.h"

#include <QList>

namespace verallo {

// The sales of the outbox not yet on the server: those the sync will still send by itself (pending or being
// sent) and those that wait for the user (in conflict). Failed and discarded sales are not counted.
struct UnsentSales {
    int waiting = 0;
    int toReview = 0;
};

UnsentSales countUnsentSales(const QList<OutboxOp>& ops);

} // namespace verallo
