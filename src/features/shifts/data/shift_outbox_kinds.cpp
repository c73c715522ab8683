#include "features/shifts/data/shift_outbox_kinds.h"

#include "core/sync/outbox_kinds.h"

namespace verallo {

void registerShiftOutboxKinds(OutboxKindRegistry& registry) {
    registry.add(OutboxKind{QStringLiteral("start_shift"), QStringLiteral("start_shift")});
    registry.add(OutboxKind{QStringLiteral("close_shift"), QStringLiteral("close_shift")});
    registry.add(OutboxKind{QStringLiteral("cash_movement"), QStringLiteral("add_cash_movement")});
}

} // namespace verallo
