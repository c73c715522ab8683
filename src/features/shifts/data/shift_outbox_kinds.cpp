/*
 * Shift operations wait in the outbox under an id made on the device, and the code here carries
 * over a different id given by the server to whatever still uses the old one. An answered start
 * first records the pair in an in-memory alias map, then rewrites the queued rows and the kept
 * copy of the shift, and last tells the listeners. Rows already read by a pass are covered by the
 * prepare step, which looks the id up in the same map. The map and the listener table live for the
 * whole process and have no lock, so calls belong on one thread.
 */
#include "features/shifts/data/shift_outbox_kinds.h"

#include "core/database/app_database.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/sync/outbox_kinds.h"
#include "features/shifts/data/shift_keys.h"

#include <map>
#include <memory>

namespace verallo {

namespace {

const QString kStart = QStringLiteral("start_shift");
const QString kClose = QStringLiteral("close_shift");
const QString kMove = QStringLiteral("cash_movement");

// Device id -> server id of the shifts whose start was answered with another id in this run. The rows read
// by a pass before the answer came are mapped with it just before they are sent.
std::map<QString, QString>& aliases() {
    static std::map<QString, QString> map;
    return map;
}

using IdListener = std::function<void(const QString&, const QString&)>;

std::shared_ptr<std::map<int, IdListener>>& idListeners() {
    static auto listeners = std::make_shared<std::map<int, IdListener>>();
    return listeners;
}

// The key of a payload that names the shift, by kind; null for the other kinds.
const char* shiftField(const QString& kind) {
    if (kind == kMove)
        return "p_shift";
    if (kind == kClose)
        return "p_id";
    return nullptr;
}

// Runs on the payload about to be sent. One without the shift's key, or with a value that is not a
// string, goes out unchanged.
void mapShiftId(const OutboxOp& op, Json& payload) {
    const char* field = shiftField(op.kind);
    if (!field || !payload.contains(field) || !payload[field].is_string())
        return;
    payload[field] = sstr(serverShiftId(qstr(payload[field].get<std::string>())));
}

SqlValue statusText(OutboxStatus status) {
    return sqlText(outboxStatusName(status));
}

// The rows of the user that still name `from` and are yet to reach the server, rewritten with `to`.
QCoro::Task<> rewriteQueued(AppDatabase& db, QString userId, QString from, QString to) {
    Query query;
    query.where = Col(QStringLiteral("user_id")).eq(sqlText(userId)) &&
                  Col(QStringLiteral("status"))
                      .isIn({statusText(OutboxStatus::Pending), statusText(OutboxStatus::Syncing),
                             statusText(OutboxStatus::Conflict)}) &&
                  Col(QStringLiteral("kind")).isIn({sqlText(kMove), sqlText(kClose)});
    // The shift id sits inside the payload's text, so the query narrows by user, status and kind,
    // and the loop compares the id itself.
    const QList<OutboxOp> rows = co_await db.select(db.outboxOps, query);
    for (const OutboxOp& row : rows) {
        Json payload = outboxPayload(row.payload);
        // Not null here, because the query picks just the two kinds that shiftField knows. A kind
        // added to the query needs its key there too.
        const char* field = shiftField(row.kind);
        if (payload.value(field, Json()) != sstr(from))
            continue;
        payload[field] = sstr(to);
        OutboxOpChanges changes;
        changes.payload = qstr(payload.dump());
        co_await db.updateOp(row.id, changes);
    }
}

// The arguments are taken by value because the coroutine still uses them after it has been
// suspended.
QCoro::Task<> onStartAnswered(SyncContext context, OutboxOp op, Json answer) {
    const Json payload = outboxPayload(op.payload);
    const QString from = jsonText(payload.value("p_id", Json()));
    const Json given = answer.is_object() ? answer.value("shift_id", Json()) : Json();
    if (!given.is_string() || from.isEmpty())
        co_return;
    const QString to = qstr(given.get<std::string>());
    if (to.isEmpty() || to == from)
        co_return;
    // Recorded before the first suspension: a queued row sent while the rewrite is still running
    // is then mapped by mapShiftId.
    aliases()[from] = to;
    co_await rewriteQueued(context.db, op.userId, from, to);
    const SettingKey<QString> key = kv::shift(op.businessId, op.userId);
    const std::optional<ShiftInfo> kept = ShiftInfo::fromJson(co_await key.read(context.db));
    // The kept copy changes just when it is still this shift; another shift opened since then
    // stays as it is.
    if (kept && kept->id == from)
        if (const std::optional<ShiftInfo> adopted = serverShiftOf(*kept, answer))
            co_await key.write(context.db, adopted->toText());
    qCInfo(lcSync) << "a shift started on this device goes on under the server's id";
    // A copy, so a listener may register or cancel others during the loop without breaking the
    // iteration. One cancelled midway is still called this time.
    const auto listeners = *idListeners();
    for (const auto& [id, listener] : listeners)
        listener(from, to);
}

} // namespace

void registerShiftOutboxKinds(OutboxKindRegistry& registry) {
    OutboxKind start{kStart, QStringLiteral("start_shift")};
    start.onAnswer = onStartAnswered;
    registry.add(std::move(start));
    // The shift's start may still be on its way.
    const QSet<QString> startPending{QStringLiteral("SHIFT_NOT_FOUND")};
    OutboxKind close{kClose, QStringLiteral("close_shift")};
    close.prepare = mapShiftId;
    close.waitsFor = startPending;
    registry.add(std::move(close));
    OutboxKind move{kMove, QStringLiteral("add_cash_movement")};
    move.prepare = mapShiftId;
    move.waitsFor = startPending;
    registry.add(std::move(move));
}

// Rows in conflict do not count here, although rewriteQueued does include them. One row is enough
// for the answer, hence the limit.
QCoro::Task<bool> hasUnsentShiftOp(AppDatabase& db, QString userId) {
    Query query;
    query.where = Col(QStringLiteral("user_id")).eq(sqlText(userId)) &&
                  Col(QStringLiteral("status"))
                      .isIn({statusText(OutboxStatus::Pending), statusText(OutboxStatus::Syncing)}) &&
                  Col(QStringLiteral("kind")).isIn({sqlText(kStart), sqlText(kClose)});
    query.limit = 1;
    const QList<OutboxOp> rows = co_await db.select(db.outboxOps, query);
    co_return !rows.isEmpty();
}

std::optional<ShiftInfo> serverShiftOf(const ShiftInfo& local, const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    const Json id = answer.value("shift_id", Json());
    if (!id.is_string() || qstr(id.get<std::string>()).isEmpty() || qstr(id.get<std::string>()) == local.id)
        return std::nullopt;
    const std::optional<QDateTime> started = parseServerTime(answer.value("started_at", Json()));
    return local.withId(qstr(id.get<std::string>()), started ? started->toLocalTime() : local.startedAt);
}

// Follows the aliases step by step: with A to B and B to C recorded, A gives C. An id without an
// alias leaves the loop at once and comes back unchanged.
QString serverShiftId(const QString& id) {
    QString current = id;
    // A chain cannot loop (each start makes a new id), but a bound costs nothing.
    for (int step = 0; step < 8; ++step) {
        const auto found = aliases().find(current);
        if (found == aliases().end())
            break;
        current = found->second;
    }
    return current;
}

CancelHandle listenShiftIdChanges(std::function<void(const QString&, const QString&)> listener) {
    static int next = 0;
    // Numbers are not reused, so a handle can erase just its own listener.
    const int id = next++;
    (*idListeners())[id] = std::move(listener);
    // The handle holds the table weakly: one released after the table is destroyed at exit does
    // nothing.
    std::weak_ptr<std::map<int, IdListener>> weak = idListeners();
    return CancelHandle([weak, id] {
        if (auto listeners = weak.lock())
            listeners->erase(id);
    });
}

} // namespace verallo
