/*
 * Counts the outbox operations that are not being sent at the moment, recomputing from
 * unsyncedOpsProvider, and keeps "not read yet" (no value) apart from "nothing waiting" (0).
 */
#include "features/reports/data/waiting_ops.h"

#include "features/products/data/products_providers.h"

namespace verallo {

const Provider<std::optional<int>> waitingOpsCountProvider{
    "reports.waitingOps", [](Ref& ref) -> std::optional<int> {
        const AsyncValue<QList<OutboxOp>> ops = ref.watch(unsyncedOpsProvider);
        if (!ops.valueOrNull())
            return std::nullopt;
        int count = 0;
        for (const OutboxOp& op : *ops.valueOrNull())
            if (op.status != OutboxStatus::Syncing)
                ++count;
        return count;
    }};

} // namespace verallo
