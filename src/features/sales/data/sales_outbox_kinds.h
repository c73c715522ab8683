#pragma once

#include "core/database/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace verallo {

class AppDatabase;
class OutboxKindRegistry;
struct SyncContext;

// Registers the sale kinds: "create_sale" (sent with its origin, and resent once without its time when the
// server distrusts this device's clock), "undo_sale", "collect_sale" and "uncollect_sale".
void registerSaleOutboxKinds(OutboxKindRegistry& registry);

// "online" or "offline": how the server should record a sale queued at `createdAt`.
QString originFor(const QDateTime& createdAt, const QDateTime& now, int attempts);

// The user's most recent sales in the business that were not withdrawn, newest first, at most 200.
QCoro::Task<QList<OutboxOp>> recentSaleOps(AppDatabase& db, QString businessId, QString userId);

// The sync screen's "use current prices": re-prices the sale's lines from the freshly refreshed mirror and
// tiers (the mirror as it stands when offline), then queues it again at once.
QCoro::Task<> useCurrentPrices(SyncContext context, OutboxOp op, QString businessId);

} // namespace verallo
