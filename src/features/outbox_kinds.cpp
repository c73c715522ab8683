#include "features/outbox_kinds.h"

#include "core/sync/outbox_kinds.h"
#include "features/exchange_rates/data/rate_outbox_kinds.h"
#include "features/inventory/data/receive_repository.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/sales/data/sales_outbox_kinds.h"
#include "features/shifts/data/shift_outbox_kinds.h"

namespace verallo {

void registerOutboxKinds(OutboxKindRegistry& registry) {
    // The refreshes run in this order after each pass: products before the rate.
    registerProductOutboxKinds(registry);
    registerRateOutboxKinds(registry);
    registerSaleOutboxKinds(registry);
    registerShiftOutboxKinds(registry);
    registerReceiveOutboxKinds(registry);
}

void registerOutboxKinds() {
    registerOutboxKinds(outboxKinds());
}

} // namespace verallo
