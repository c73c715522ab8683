/*
 * Carries the outbox screen's reads and actions to the provider container and the sync service.
 * Rows and rights are read when asked for, not cached. An action changes one operation and then,
 * except for a discard, runs a pass so that the change goes out at once. syncNow also raises the
 * syncing flag before its first pass and lowers it on success and on failure, telling listeners
 * each time.
 */
#include "features/data_status/data/sync_screen_flow.h"

#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/sales_outbox_kinds.h"

namespace verallo {

SyncScreenFlow::SyncScreenFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

bool SyncScreenFlow::isAdmin() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership && membership->isAdmin();
}

bool SyncScreenFlow::canSyncNow() const {
    return loadedMembership(m_container).has_value();
}

OutboxRows SyncScreenFlow::rows() const {
    const auto ops = m_container.read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{});
    return outboxRows(ops, isAdmin());
}

void SyncScreenFlow::setSyncing(bool syncing) {
    m_syncing = syncing;
    emit changed();
}

QCoro::Task<> SyncScreenFlow::act(OutboxOp op, OutboxAction action) {
    ProviderContainer* container = &m_container;
    // Read once, before the first wait, so the rights check and the pass use the same business.
    // After a wait only locals are used, which lets the action finish even if this object is gone.
    const std::optional<Membership> membership = loadedMembership(*container);
    std::shared_ptr<SyncService> sync = container->read(syncServiceProvider);
    switch (action) {
    case OutboxAction::Retry:
        co_await sync->retryNow(op);
        break;
    case OutboxAction::ForceNegativeStock:
        co_await sync->forceWithNegativeStock(op, membership && membership->isAdmin());
        break;
    case OutboxAction::UseCurrentPrices:
        if (!membership)
            co_return;
        // The engine's context: its product refresh joins one already under way.
        co_await useCurrentPrices(sync->context(), op, membership->businessId());
        break;
    case OutboxAction::Discard:
        co_await discard(op.id);
        // A discard leaves nothing new to send, so it skips the pass below.
        co_return;
    }
    if (membership)
        co_await sync->run(membership->businessId());
}

QCoro::Task<int> SyncScreenFlow::discard(QString opId) {
    std::shared_ptr<SyncService> sync = m_container.read(syncServiceProvider);
    co_return co_await sync->discard(opId);
}

QCoro::Task<QString> SyncScreenFlow::syncNow() {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        co_return QString();
    // The object can be deleted while a pass runs; the token is checked before its members are
    // touched again.
    const auto alive = m_alive.watch();
    std::shared_ptr<SyncService> sync = m_container.read(syncServiceProvider);
    setSyncing(true);
    SyncReport report;
    try {
        // A pass already sending when the user asked: what it sends while they wait is part of the answer.
        // The forced pass after it takes what it left.
        SyncReport joined;
        if (sync->isRunning())
            joined = co_await sync->run(membership->businessId());
        // If the joined pass sent 3 with 1 conflict and this one sends 2 with none, the answer is
        // "5 enviadas, 1 para revisar". Whether the server was reachable is taken from this pass
        // alone.
        report = co_await sync->run(membership->businessId(), true);
        report.synced += joined.synced;
        report.conflicts += joined.conflicts;
    } catch (...) {
        // Lowered before the error goes on, or the sync button would stay disabled.
        if (!alive.expired())
            setSyncing(false);
        throw;
    }
    if (!alive.expired())
        setSyncing(false);
    if (report.offline)
        co_return QStringLiteral("No hay internet ahora. Se enviará sola cuando vuelva.");
    co_return QStringLiteral("%1 enviadas, %2 para revisar").arg(report.synced).arg(report.conflicts);
}

} // namespace verallo
