#pragma once

#include "core/database/records.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One shift of the business as the server lists it.
struct ShiftEntry {
    // Local time; none while the shift is open.
    std::optional<QDateTime> endedAt;
    QString id;
    // The opening float in the base cash code; 0 when the row has none.
    Decimal opening;
    // Local time.
    QDateTime startedAt;
    QString userId;

    // A row {"id", "user_id", "started_at", "ended_at", "opening_cash"}; FormatException when its id, start
    // or opening does not read.
    static ShiftEntry fromRow(const Json& row);
    bool operator==(const ShiftEntry& other) const = default;
};

// Money put into or taken out of the till of one shift.
struct CashMove {
    Decimal amount;
    // Local time.
    QDateTime at;
    // The move's own id (the "p_id" it was sent with).
    QString id;
    // "in" or "out".
    QString kind;
    QString method;
    // None for a move the server lists; for one only in the outbox, its operation's status.
    std::optional<OutboxStatus> pending;
    QString reason;

    bool operator==(const CashMove& other) const = default;
};

// The moves of a "cash_movements_list" answer, in its order, read up to the first one that does not read
// (FormatException then, with the moves read so far in `moves`).
void readCashMoves(const Json& answer, QList<CashMove>& moves);

// The moves the server listed, and those of the unsent "cash_movement" operations `unsent` of the shift
// `shiftId` whose id the server does not list yet (the server's copy wins), newest first.
QList<CashMove> mergeCashMoves(const QList<CashMove>& listed, const QList<OutboxOp>& unsent,
                               const QString& shiftId);

// The business's 40 most recent shifts, newest start first (15 s); empty without a membership and for a
// seller. Errors reach the watcher; nothing is cached. Released when unwatched.
extern const FutureProvider<QList<ShiftEntry>> teamShiftsProvider;

// The moves of one shift: the server's ("cash_movements_list", 8 s; a failure leaves the list to the
// outbox) merged with this user's unsent ones, newest first. Read again whenever the unsent operations
// change. Released when unwatched.
extern const Family<FutureProvider<QList<CashMove>>, QString> cashMovesProvider;

} // namespace verallo
