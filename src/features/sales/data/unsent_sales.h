#pragma once

#include "core/database/records.h"

#include <QList>

namespace verallo {

// Undone before it was sent: sending it now would record what the user took back.
bool isWithdrawnByUndo(const OutboxOp& op);

// A failed row the user set apart (discarded it, or undid it before it was sent), not one the server refused.
bool setApartByUser(const OutboxOp& op);

// The sales of the outbox not yet on the server: those the sync will still send by itself (pending or being
// sent), those that wait for the user (in conflict) and those the server refused for good. Only a sale the
// user discarded or undid leaves the count.
struct UnsentSales {
    int waiting = 0;
    int toReview = 0;
    int refused = 0;

    bool none() const { return waiting == 0 && toReview == 0 && refused == 0; }
};

UnsentSales countUnsentSales(const QList<OutboxOp>& ops);

} // namespace verallo
