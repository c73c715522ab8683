/*
 * Keeps the queue of operations waiting to be sent to the server and moves each row between its
 * statuses. A row enters as pending, is listed by the due query, is claimed as syncing, and later
 * becomes synced, failed, in conflict or pending again. The status changes that could race put the
 * expected status into the WHERE clause, so the database decides who wins and the returned row
 * count tells the caller. Old finished rows are purged by age.
 */
#include "core/database/app_database.h"

#include "core/time/clock.h"

namespace verallo {

namespace {

// 604800 seconds, in the unit purgeOldOps uses for updated_at; failed rows get 2592000.
constexpr qint64 syncedKeepSeconds = 7 * 24 * 3600;
constexpr qint64 failedKeepSeconds = 30 * 24 * 3600;

Col col(const char* name) {
    return Col(QString::fromLatin1(name));
}

SqlValue status(OutboxStatus s) {
    return sqlText(outboxStatusName(s));
}

SqlExpr idIs(const QString& id) {
    return col("id").eq(sqlText(id));
}

// Creation order; rows queued in the same second keep the order they were queued in.
const QList<OrderTerm> queueOrder = {{QStringLiteral("created_at"), false}, {QStringLiteral("rowid"), false}};

} // namespace

QCoro::Task<qint64> AppDatabase::enqueue(const OutboxOpChanges& op) {
    return insert(outboxOps, op);
}

// The current time replaces any updatedAt already set in the changes.
QCoro::Task<int> AppDatabase::updateOp(const QString& id, const OutboxOpChanges& changes) {
    return updateOpsWhere(idIs(id), changes.withUpdatedAt(appClock().now()));
}

QCoro::Task<int> AppDatabase::requeueOp(const QString& id, OutboxStatus seen,
                                        std::optional<QString> payload) {
    // Nothing the user asks for may put a row on its way again once it is being sent or has been.
    if (seen == OutboxStatus::Syncing || seen == OutboxStatus::Synced)
        return failed<int>(nullptr);
    // Attempts is not reset, so failUnsentOp still sees that a requeued row was tried before.
    OutboxOpChanges changes;
    if (payload)
        changes.payload = *payload;
    changes.status = OutboxStatus::Pending;
    // A null next attempt makes the row due at once in dueOps, dropping any wait that was left.
    changes.nextAttemptAt = Value<QDateTime>::null();
    // The row changes only if it still has the status the caller saw; otherwise the count is 0.
    return updateOpsWhere(idIs(id) && col("status").eq(status(seen)),
                          changes.withUpdatedAt(appClock().now()));
}

// Test and change are one UPDATE: of two callers claiming the same pending row, the second finds
// it syncing, changes 0 rows and gets false.
QCoro::Task<bool> AppDatabase::claimOp(const QString& id) {
    OutboxOpChanges changes;
    changes.status = OutboxStatus::Syncing;
    changes.updatedAt = appClock().now();
    const int changed =
        co_await updateOpsWhere(idIs(id) && col("status").eq(status(OutboxStatus::Pending)), changes);
    co_return changed > 0;
}

QCoro::Task<QList<OutboxOp>> AppDatabase::dueOps(const QDateTime& before) {
    Query query;
    // A row without a next attempt time is due, and so is one whose time equals the cut-off
    // exactly.
    query.where = col("status").eq(status(OutboxStatus::Pending)) &&
                  (col("next_attempt_at").isNull() || col("next_attempt_at").le(sqlDateTime(before)));
    query.orderBy = queueOrder;
    return select(outboxOps, query);
}

Stream<QList<OutboxOp>> AppDatabase::watchUnsynced(const QString& businessId, const QString& userId) {
    Query query;
    query.where = col("business_id").eq(sqlText(businessId)) && col("user_id").eq(sqlText(userId)) &&
                  col("status").ne(status(OutboxStatus::Synced));
    query.orderBy = queueOrder;
    return watch(outboxOps, query);
}

// Puts rows left in syncing back to pending, apart from the ids in except. Neither updated_at nor
// next_attempt_at is touched.
QCoro::Task<int> AppDatabase::recoverInterrupted(const QList<QString>& except) {
    OutboxOpChanges changes;
    changes.status = OutboxStatus::Pending;
    SqlExpr where = col("status").eq(status(OutboxStatus::Syncing));
    if (!except.isEmpty()) {
        QList<SqlValue> ids;
        for (const QString& id : except)
            ids.append(sqlText(id));
        where = where && col("id").isNotIn(ids);
    }
    return updateOpsWhere(where, changes);
}

QCoro::Task<> AppDatabase::purgeOldOps() {
    const qint64 now = toEpochSeconds(appClock().now());
    // Only synced and failed rows age out; pending, syncing and conflict rows stay however old
    // they are.
    const SqlExpr where = (col("status").eq(status(OutboxStatus::Synced)) &&
                           col("updated_at").lt(SqlValue(now - syncedKeepSeconds))) ||
                          (col("status").eq(status(OutboxStatus::Failed)) &&
                           col("updated_at").lt(SqlValue(now - failedKeepSeconds)));
    co_await deleteWhere(outboxOps, where);
}

QCoro::Task<int> AppDatabase::updateOpsWhere(SqlExpr where, const OutboxOpChanges& changes) {
    return update(outboxOps, std::move(where), changes);
}

QCoro::Task<std::optional<OutboxOp>> AppDatabase::findOp(const QString& id) {
    return getSingleOrNull(outboxOps, Query{idIs(id), {}, std::nullopt});
}

// Tells whether the same user has an earlier pending, syncing or conflict row in the same
// business. For an op created at second 100 with rowid 7, a row at 100 with rowid 5 counts and one
// with rowid 9 does not.
QCoro::Task<bool> AppDatabase::hasUnsentBefore(const OutboxOp& op) {
    // Queue order is creation time, then insertion order within the second.
    static const QString sql = QStringLiteral(
        "SELECT 1 FROM outbox_ops WHERE business_id = ? AND user_id = ? AND status IN (?, ?, ?) AND id <> ? "
        "AND (created_at < ? OR (created_at = ? AND rowid < (SELECT rowid FROM outbox_ops WHERE id = ?))) "
        "LIMIT 1");
    const SqlValue created = sqlDateTime(op.createdAt);
    // The values are bound by position, so they must follow the order of the nine placeholders;
    // the creation time and the id each appear twice.
    const QList<SqlRow> rows =
        co_await customSelect(sql, {sqlText(op.businessId), sqlText(op.userId), status(OutboxStatus::Pending),
                                    status(OutboxStatus::Syncing), status(OutboxStatus::Conflict),
                                    sqlText(op.id), created, created, sqlText(op.id)});
    co_return !rows.isEmpty();
}

// Returns 0 and changes nothing when the row is syncing, synced, already failed, or pending with
// earlier attempts.
QCoro::Task<int> AppDatabase::failUnsentOp(const QString& id, const QString& lastError) {
    OutboxOpChanges changes;
    changes.status = OutboxStatus::Failed;
    changes.lastError = lastError;
    changes.updatedAt = appClock().now();
    // A pending row that was tried may have reached the server with its answer lost; a row in conflict was
    // refused, and a refusal leaves nothing there.
    const SqlExpr neverArrived =
        (col("status").eq(status(OutboxStatus::Pending)) && col("attempts").eq(SqlValue(qint64(0)))) ||
        col("status").eq(status(OutboxStatus::Conflict));
    return updateOpsWhere(idIs(id) && neverArrived, changes);
}

QCoro::Task<int> AppDatabase::deleteOpsOfBusiness(const QString& businessId) {
    return deleteWhere(outboxOps, col("business_id").eq(sqlText(businessId)));
}

} // namespace verallo
