#include "features/sales/data/unsent_sales.h"

namespace verallo {

UnsentSales countUnsentSales(const QList<OutboxOp>& ops) {
    UnsentSales count;
    for (const OutboxOp& op : ops) {
        if (op.kind != QLatin1String("create_sale"))
            continue;
        if (op.status == OutboxStatus::Pending || op.status == OutboxStatus::Syncing)
            ++count.waiting;
        else if (op.status == OutboxStatus::Conflict)
            ++count.toReview;
    }
    return count;
}

} // namespace verallo
