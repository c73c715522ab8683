#include "features/data_status/data/outbox_rows.h"

#include "app/errors/friendly_error.h"
#include "core/sync/outbox_policy.h"
#include "core/sync/sync_service.h"
#include "features/data_status/data/outbox_texts.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/data/unsent_sales.h"

#include <algorithm>

namespace verallo {

namespace {


// What the row says of its error: the reasons this device writes when the user takes a row out of the queue
// are already plain words; a server's or the network's error gets its friendly text.
QString shownError(const QString& error) {
    if (error == SyncService::kDiscardedReason || error == kSaleWithdrawnReason ||
        error == kCollectionWithdrawnReason)
        return error;
    return friendlyError(error);
}

} // namespace

QString outboxActionLabel(OutboxAction action) {
    switch (action) {
    case OutboxAction::Retry:
        return QStringLiteral("Reintentar");
    case OutboxAction::ForceNegativeStock:
        return QStringLiteral("Registrar aceptando stock negativo");
    case OutboxAction::UseCurrentPrices:
        return QStringLiteral("Usar precios actuales");
    case OutboxAction::Discard:
        break;
    }
    return QStringLiteral("Descartar");
}

QList<OutboxAction> outboxActions(const OutboxOp& op, bool isAdmin) {
    if (isWithdrawnByUndo(op))
        return {};
    QList<OutboxAction> actions{OutboxAction::Retry};
    const bool conflict = op.status == OutboxStatus::Conflict;
    const QString error = op.lastError.value_or(QString());
    if (isAdmin && conflict && error.contains(outboxCode::insufficientStock))
        actions << OutboxAction::ForceNegativeStock;
    if (conflict && op.kind == QLatin1String("create_sale") && error.contains(outboxCode::priceChanged))
        actions << OutboxAction::UseCurrentPrices;
    // The sync service discards only a row that waits for the user; a row being sent is the pass's, and a
    // failed one is out of the queue already.
    if (conflict)
        actions << OutboxAction::Discard;
    return actions;
}

OutboxRow outboxRow(const OutboxOp& op, bool isAdmin) {
    QStringList lines{op.createdAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
    if (op.attempts > 0)
        lines << QString::number(op.attempts) + QStringLiteral(" intentos");
    if (op.lastError)
        lines << shownError(*op.lastError);
    return OutboxRow{
        op, outboxKindLabel(op.kind, op.payload) + QStringLiteral(" · ") + outboxStatusLabel(op.status),
        lines.join(QLatin1Char('\n')), outboxActions(op, isAdmin)};
}

OutboxRows outboxRows(const QList<OutboxOp>& ops, bool isAdmin) {
    OutboxRows rows;
    for (const OutboxOp& op : ops) {
        if (op.status == OutboxStatus::Synced)
            continue;
        (op.status == OutboxStatus::Failed ? rows.setApart : rows.waiting) << outboxRow(op, isAdmin);
    }
    return rows;
}

bool OutboxRows::allSent() const {
    return waiting.isEmpty() && std::all_of(setApart.begin(), setApart.end(),
                                            [](const OutboxRow& row) { return setApartByUser(row.op); });
}

} // namespace verallo
