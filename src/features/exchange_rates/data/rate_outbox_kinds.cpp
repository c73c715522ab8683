/*
 * Tells the sync about manual rates and the rate download, and holds the download back while a
 * manual rate is queued.
 */
#include "features/exchange_rates/data/rate_outbox_kinds.h"

#include "core/database/app_database.h"
#include "core/sync/outbox_kinds.h"
#include "features/exchange_rates/data/rate_refresh.h"
#include "features/exchange_rates/data/rate_store.h"

namespace verallo {

namespace {

QCoro::Task<> refreshUnlessManualPending(SyncContext context, QString businessId) {
    // Only a row with the pending status holds the download back; one in another status lets it
    // run.
    if (co_await RateStore(context.db).pendingManualRate(businessId))
        co_return;
    co_await refreshRate(context.db, context.client, businessId);
}

} // namespace

void registerRateOutboxKinds(OutboxKindRegistry& registry) {
    registry.add(OutboxKind{QStringLiteral("set_manual_rate"), QStringLiteral("set_manual_rate")});
    registry.addRefresh(SyncRefresh{kRateRefresh, {}, refreshUnlessManualPending});
}

} // namespace verallo
