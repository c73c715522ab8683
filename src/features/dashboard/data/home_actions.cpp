/*
 * Turns the dashboard's lists and role flags into counts, texts and destinations, keeping no state
 * between calls. dashboardCounters() comes first, since its result feeds both outboxBadgeText()
 * and attentionTiles(). quickActions() decides what a user is offered; quickActionLocation() then
 * says where a tap leads, except for the expense, whose destination comes from expenseStep() once
 * the shift is known.
 */
#include "features/dashboard/data/home_actions.h"

namespace verallo {

namespace {

constexpr VrIcon kShiftIcon{0xE01C};
constexpr VrIcon kExpenseIcon{0xE05F};
constexpr VrIcon kReceiveIcon{0xE092};
constexpr VrIcon kReceivablesIcon{0xE074};
constexpr VrIcon kOrdersIcon{0xE07D};
constexpr VrIcon kConflictIcon{0xE02A};

} // namespace

DashboardCounters dashboardCounters(const QList<OutboxOp>& unsynced, const QList<Product>& products,
                                    int pendingOrders) {
    DashboardCounters counters;
    // An operation stays in `unsent` when it moves from pending to syncing, so the figure does not
    // dip during a send. Two pending, one syncing and one in conflict give 3 unsent and 1
    // conflict.
    for (const OutboxOp& op : unsynced) {
        if (op.status == OutboxStatus::Pending || op.status == OutboxStatus::Syncing)
            ++counters.unsent;
        else if (op.status == OutboxStatus::Conflict)
            ++counters.conflicts;
    }
    for (const Product& product : products) {
        if (!product.row().isActive)
            continue;
        // Zero or negative stock counts as out and is not tested for low, so a product lands in
        // one figure at most and the two can be shown side by side without overlap.
        if (product.availableStock() <= Decimal(0))
            ++counters.outOfStock;
        else if (product.isLow())
            ++counters.low;
    }
    counters.pendingOrders = pendingOrders;
    return counters;
}

std::optional<QString> outboxBadgeText(const DashboardCounters& counters) {
    // Unsent operations win: with 2 unsent and 1 conflict the badge reads "2 sin enviar", and the
    // conflict still gets its tile from attentionTiles().
    if (counters.unsent > 0)
        return QString::number(counters.unsent) + QStringLiteral(" sin enviar");
    if (counters.conflicts > 0)
        return QString::number(counters.conflicts) + QStringLiteral(" por revisar");
    return std::nullopt;
}

QList<QuickAction> quickActions(bool admin, bool sellersCanWithdraw, bool sellersCanReceive) {
    // The conditional actions are appended between the two fixed ones, which keeps the order
    // stable. A seller with only `sellersCanReceive` gets "Cerrar caja", "Me llegó mercancía" and
    // "Por cobrar"; for an administrator neither seller flag matters.
    QList<QuickAction> actions{{HomeAction::CloseShift, kShiftIcon, QStringLiteral("Cerrar caja")}};
    if (admin || sellersCanWithdraw)
        actions.append({HomeAction::AddExpense, kExpenseIcon, QStringLiteral("Anotar gasto")});
    if (admin || sellersCanReceive)
        actions.append({HomeAction::ReceiveGoods, kReceiveIcon, QStringLiteral("Me llegó mercancía")});
    actions.append({HomeAction::Receivables, kReceivablesIcon, QStringLiteral("Por cobrar")});
    return actions;
}

QString quickActionLocation(HomeAction action) {
    switch (action) {
    case HomeAction::CloseShift:
        return QStringLiteral("/mas/turno");
    case HomeAction::ReceiveGoods:
        return QStringLiteral("/inventario/recibir");
    case HomeAction::Receivables:
        return QStringLiteral("/mas/por-cobrar");
    // Named instead of left to a default, so a compiler that checks enum switches can point out an
    // action added later without a location. It falls out to the empty string, which is not a page
    // to push.
    case HomeAction::AddExpense:
        break;
    }
    return {};
}

ExpenseStep expenseStep(bool admin, bool hasOpenShift) {
    // An open shift decides before the role does. The location is empty in this case, so callers
    // have to look at `cashOut` first.
    if (hasOpenShift)
        return {true, {}};
    return {false, admin ? QStringLiteral("/mas/mis-numeros?tab=ganancias") : QStringLiteral("/mas/turno")};
}

QList<AttentionTile> attentionTiles(const DashboardCounters& counters) {
    QList<AttentionTile> tiles;
    if (counters.pendingOrders > 0)
        tiles.append({AttentionTile::Kind::Orders, kOrdersIcon, &AppColors::success, &AppColors::softSuccess,
                      counters.pendingOrders == 1 ? QStringLiteral("1 pedido por confirmar")
                                                  : QString::number(counters.pendingOrders) +
                                                        QStringLiteral(" pedidos por confirmar"),
                      QStringLiteral("Clientes que te escribieron desde el catálogo"),
                      QStringLiteral("/mas/pedidos")});
    if (counters.conflicts > 0)
        tiles.append({AttentionTile::Kind::Conflicts, kConflictIcon, &AppColors::warning,
                      &AppColors::softWarning,
                      counters.conflicts == 1
                          ? QStringLiteral("1 venta por revisar")
                          : QString::number(counters.conflicts) + QStringLiteral(" ventas por revisar"),
                      QStringLiteral("No se pudieron registrar solas. Toca para ver qué hacer."),
                      QStringLiteral("/mas/sincronizacion")});
    // Both stock figures share one tile, and this test guarantees at least one part, so the title
    // is never blank. With 2 out and 3 low it reads "2 se acabaron · 3 quedan pocos"; with none
    // low, just "2 se acabaron".
    if (counters.outOfStock > 0 || counters.low > 0) {
        QStringList parts;
        if (counters.outOfStock > 0)
            parts << QString::number(counters.outOfStock) + QStringLiteral(" se acabaron");
        if (counters.low > 0)
            parts << QString::number(counters.low) + QStringLiteral(" quedan pocos");
        // A single product out is enough to choose the out-of-stock icon, however many are low.
        // The closing `true` sets `switchesBranch`, which the other two tiles leave false.
        tiles.append({AttentionTile::Kind::Stock, counters.outOfStock > 0 ? kOutOfStockIcon : kLowStockIcon,
                      &AppColors::warning, &AppColors::softWarning, parts.join(QStringLiteral(" · ")),
                      QStringLiteral("Toca para ver las unidades que te quedan"),
                      QStringLiteral("/inventario"), true});
    }
    return tiles;
}

} // namespace verallo
