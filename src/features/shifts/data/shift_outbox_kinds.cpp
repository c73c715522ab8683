#include "features/shifts/data/shift_outbox_kinds.h"

#include "core/database/app_database.h"
#include "core/sync/outbox_kinds.h"

namespace verallo {

void registerShiftOutboxKinds(OutboxKindRegistry& registry) {
    registry.add(OutboxKind{QStringLiteral("start_shift"), QStringLiteral("start_shift")});
    registry.add(OutboxKind{QStringLiteral("close_shift"), QStringLiteral("close_shift")});
    registry.add(OutboxKind{QStringLiteral("cash_movement"), QStringLiteral("add_cash_movement")});
}

QCoro::Task<bool> hasUnsentShiftOp(AppDatabase& db, QString userId) {
    const auto sqlStatus = [](OutboxStatus status) { return sqlText(outboxStatusName(status)); };
    Query query;
    query.where = Col(QStringLiteral("user_id")).eq(sqlText(userId)) &&
                  Col(QStringLiteral("status"))
                      .isIn({sqlStatus(OutboxStatus::Pending), sqlStatus(OutboxStatus::Syncing)}) &&
                  Col(QStringLiteral("kind"))
                      .isIn({sqlText(QStringLiteral("start_shift")), sqlText(QStringLiteral("close_shift"))});
    query.limit = 1;
    const QList<OutboxOp> rows = co_await db.select(db.outboxOps, query);
    co_return !rows.isEmpty();
}

} // namespace verallo
