/*
 * Supplies two lists: the team's shifts for administrators, and the cash moves of one shift. Team
 * shifts come straight from the server, and a failure reaches whoever watches the list. Cash moves
 * combine the server's answer with the operations still queued on the device, so they can be
 * listed offline. The providers watch their inputs and hand them to coroutines, which read the
 * server and build the entries through fromRow, readCashMoves and mergeCashMoves.
 */
#include "features/shifts/data/shift_lists.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/outbox_kinds.h"
#include "features/products/data/products_providers.h"
#include "features/shifts/data/shift_outbox_kinds.h"

#include <algorithm>
#include <map>

namespace verallo {

namespace {

constexpr Millis kTeamShiftsLimit{15000};
constexpr Millis kMovesLimit{8000};
constexpr int kTeamShifts = 40;

// Null raises like any unreadable time, so a column that may be null must be tested first, as
// fromRow does with ended_at. `what` only names the column in the message.
QDateTime localTime(const Json& value, const char* what) {
    const std::optional<QDateTime> at = parseServerTime(value);
    if (!at)
        throw FormatException(QStringLiteral("%1 is not a time").arg(QLatin1String(what)));
    return at->toLocalTime();
}

// A failed membership raises here, whereas readMoves turns it into an empty list. One row that
// does not read fails the whole list.
QCoro::Task<QList<ShiftEntry>> readTeamShifts(ProviderContainer* container,
                                              SharedFuture<std::optional<Membership>> membership) {
    const std::optional<Membership> member = co_await membership;
    // Someone who is not an administrator gets an empty list, not an error, and no request is
    // sent.
    if (!member || !member->isAdmin())
        co_return {};
    BackendClient* backend = container->read(backendProvider);
    const std::vector<Json> rows =
        co_await backend->from(QStringLiteral("shifts"))
            .select(QStringLiteral("id, user_id, started_at, ended_at, opening_cash"))
            .eq(QStringLiteral("business_id"), sstr(member->businessId()))
            .order(QStringLiteral("started_at"), false)
            .limit(kTeamShifts)
            .timeout(kTeamShiftsLimit);
    QList<ShiftEntry> entries;
    entries.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        entries.append(ShiftEntry::fromRow(row));
    co_return entries;
}

// The two failures are handled apart: without a membership the list is empty, even if moves are
// queued, while a failed server request still leaves the queued ones. The arguments are held by
// value because they are used after the coroutine suspends.
QCoro::Task<QList<CashMove>> readMoves(ProviderContainer* container,
                                       SharedFuture<std::optional<Membership>> membership,
                                       QList<OutboxOp> unsent, QString shiftId) {
    std::optional<Membership> member;
    try {
        member = co_await membership;
    } catch (...) {
        // No business: no moves.
        qCInfo(lcApp).noquote() << "cash moves without a membership:"
                                << errorLogText(std::current_exception());
    }
    if (!member)
        co_return {};
    // Declared outside the try so that it outlives a failure. readCashMoves appends as it goes: if
    // the third row is bad, the first two stay here and are merged.
    QList<CashMove> listed;
    try {
        BackendClient* backend = container->read(backendProvider);
        const Json answer =
            co_await backend
                ->rpc(QStringLiteral("cash_movements_list"), Json{{"p_business", sstr(member->businessId())},
                                                                  {"p_shift", sstr(serverShiftId(shiftId))}})
                .timeout(kMovesLimit);
        readCashMoves(answer, listed);
    } catch (...) {
        // The moves still on this device are listed all the same.
        qCInfo(lcNetwork).noquote() << "cash moves not listed by the server:"
                                    << errorLogText(std::current_exception());
    }
    co_return mergeCashMoves(listed, unsent, shiftId);
}

} // namespace

// The id and the start are required and raise when missing; an absent user id becomes an empty
// text.
ShiftEntry ShiftEntry::fromRow(const Json& row) {
    const Json id = row.value("id", Json());
    if (!id.is_string())
        throw FormatException(QStringLiteral("shift row without an id"));
    ShiftEntry entry;
    entry.id = qstr(id.get<std::string>());
    entry.userId = jsonText(row.value("user_id", Json("")));
    entry.startedAt = localTime(row.value("started_at", Json()), "started_at");
    // A null end leaves endedAt unset, which marks the shift as not ended.
    const Json ended = row.value("ended_at", Json());
    if (!ended.is_null())
        entry.endedAt = localTime(ended, "ended_at");
    entry.opening = Money::parse(row.value("opening_cash", Json()));
    return entry;
}

void readCashMoves(const Json& answer, QList<CashMove>& moves) {
    if (!answer.is_array())
        throw FormatException(QStringLiteral("cash moves are not a list"));
    for (const Json& row : answer) {
        if (!row.is_object() || !row.value("id", Json()).is_string())
            throw FormatException(QStringLiteral("cash move without an id"));
        CashMove move;
        move.id = qstr(row["id"].get<std::string>());
        move.kind = jsonText(row.value("kind", Json("")));
        move.method = jsonText(row.value("method", Json("")));
        move.amount = Money::parse(row.value("amount", Json()));
        move.reason = jsonText(row.value("reason", Json("")));
        move.at = localTime(row.value("created_at", Json()), "created_at");
        moves.append(std::move(move));
    }
}

// Say the server lists m1 at 10:00 and the queue holds m1 again plus m2 from 10:05, both for this
// shift. The result is m2 with its queue status, then m1 as the server gave it.
QList<CashMove> mergeCashMoves(const QList<CashMove>& listed, const QList<OutboxOp>& unsent,
                               const QString& shiftId) {
    std::map<QString, CashMove> byId;
    for (const CashMove& move : listed)
        byId.emplace(move.id, move);
    // Both this id and the one in each payload pass through serverShiftId, so they are compared in
    // the same form.
    const QString shift = serverShiftId(shiftId);
    for (const OutboxOp& op : unsent) {
        // Refused moves are kept too; their status travels in `pending`, so they can be told apart
        // from those still waiting.
        if (op.kind != QLatin1String("cash_movement") || op.status == OutboxStatus::Synced)
            continue;
        // The try covers one operation at a time, so a payload that does not read costs only its
        // own entry.
        try {
            const Json payload = outboxPayload(op.payload);
            if (serverShiftId(jsonText(payload.value("p_shift", Json("")))) != shift)
                continue;
            const QString id = jsonText(payload.value("p_id", Json("")));
            // The server's row wins over the queued copy. Without this test a move that has
            // arrived but is not yet marked as synced would be built again for nothing.
            if (byId.count(id))
                continue;
            CashMove move;
            move.id = id;
            move.amount = Money::parse(payload.value("p_amount", Json()));
            const std::optional<QDateTime> at = parseServerTime(payload.value("p_at", Json()));
            // When the payload has no readable time, the moment the operation was queued stands
            // in, so the move still finds its place in the order.
            move.at = (at ? *at : op.createdAt).toLocalTime();
            move.kind = jsonText(payload.value("p_kind", Json("")));
            move.method = jsonText(payload.value("p_method", Json("")));
            move.reason = jsonText(payload.value("p_reason", Json("")));
            move.pending = op.status;
            byId.emplace(id, std::move(move));
        } catch (...) {
            qCWarning(lcDatabase).noquote() << "a queued cash move does not read:" << op.id;
        }
    }
    QList<CashMove> moves;
    moves.reserve(qsizetype(byId.size()));
    for (auto& [id, move] : byId)
        moves.append(std::move(move));
    // Newest first. The map delivers the moves by id and the sort is stable, so moves with equal
    // times keep id order instead of changing places between reads.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const CashMove& a, const CashMove& b) { return a.at > b.at; });
    return moves;
}

const FutureProvider<QList<ShiftEntry>> teamShiftsProvider{
    "teamShifts",
    [](Ref& ref) { return readTeamShifts(&ref.container(), ref.watchFuture(membershipProvider)); },
    Lifetime::autoDispose};

const Family<FutureProvider<QList<CashMove>>, QString> cashMovesProvider{
    "cashMoves",
    [](Ref& ref, const QString& shiftId) {
        // Watching the queue makes the list run again, server request included, whenever the queue
        // changes. While the queue has no value yet it counts as empty, so the server's moves need
        // not wait for it.
        const QList<OutboxOp> unsent =
            ref.watch(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{});
        return readMoves(&ref.container(), ref.watchFuture(membershipProvider), unsent, shiftId);
    },
    Lifetime::autoDispose};

} // namespace verallo
