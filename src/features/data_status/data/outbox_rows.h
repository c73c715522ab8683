#pragma once

#include "core/database/records.h"

#include <QList>
#include <QString>

namespace verallo {

// What the user can do with an operation of the outbox.
enum class OutboxAction { Retry, ForceNegativeStock, UseCurrentPrices, Discard };

// "Reintentar", "Registrar aceptando stock negativo", "Usar precios actuales", "Descartar".
QString outboxActionLabel(OutboxAction action);

// The menu of an operation, in this order: retry, except on a row the user undid before it was sent; negative
// stock for an administrator's conflict on INSUFFICIENT_STOCK; current prices for a sale's conflict on
// PRICE_CHANGED; discard only where it changes something (pending and syncing rows wait for the sync, a
// failed one is already out of the queue).
QList<OutboxAction> outboxActions(const OutboxOp& op, bool isAdmin);

// One line of the outbox screen.
struct OutboxRow {
    OutboxOp op;
    // The kind label, " · " and the status label.
    QString title;
    // The creation time ("dd/MM/yyyy HH:mm"), then "N intentos" once tried, then the friendly text of the
    // stored error (a discard or undo reason as it stands), one per line.
    QString subtitle;
    QList<OutboxAction> actions;

    bool operator==(const OutboxRow& other) const {
        return op.id == other.op.id && title == other.title && subtitle == other.subtitle &&
               actions == other.actions;
    }
};

OutboxRow outboxRow(const OutboxOp& op, bool isAdmin);

// The screen's two lists, each in the outbox's order: the operations still on their way (pending, syncing,
// in conflict) and the ones that will not be sent unless retried (failed, discarded).
struct OutboxRows {
    QList<OutboxRow> waiting;
    QList<OutboxRow> setApart;

    bool isEmpty() const { return waiting.isEmpty() && setApart.isEmpty(); }
    // Everything reached the server or was taken back by the user: nothing waits and nothing was refused.
    bool allSent() const;
    bool operator==(const OutboxRows& other) const = default;
};

OutboxRows outboxRows(const QList<OutboxOp>& ops, bool isAdmin);

} // namespace verallo
