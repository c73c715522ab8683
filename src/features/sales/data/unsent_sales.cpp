/*
 * Sorts the outbox's sales into waiting, in conflict and refused, telling a user's own withdrawal
 * from a server refusal by the reason text stored in the failed row.
 */
#include "features/sales/data/unsent_sales.h"

#include "core/sync/sync_service.h"
#include "features/sales/data/sales_repository.h"

namespace verallo {

bool isWithdrawnByUndo(const OutboxOp& op) {
    return op.status == OutboxStatus::Failed &&
           (op.lastError == kSaleWithdrawnReason || op.lastError == kCollectionWithdrawnReason);
}

bool setApartByUser(const OutboxOp& op) {
    // A missing last error equals none of these texts, so a failed sale without one counts as
    // refused.
    return op.status == OutboxStatus::Failed &&
           (isWithdrawnByUndo(op) || op.lastError == SyncService::kDiscardedReason);
}

UnsentSales countUnsentSales(const QList<OutboxOp>& ops) {
    UnsentSales count;
    for (const OutboxOp& op : ops) {
        if (op.kind != QLatin1String("create_sale"))
            continue;
        if (op.status == OutboxStatus::Pending || op.status == OutboxStatus::Syncing)
            ++count.waiting;
        else if (op.status == OutboxStatus::Conflict)
            ++count.toReview;
        else if (op.status == OutboxStatus::Failed && !setApartByUser(op))
            ++count.refused;
    }
    return count;
}

} // namespace verallo
