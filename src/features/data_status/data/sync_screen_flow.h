#pragma once

#include "core/async/alive_token.h"
#include "core/database/records.h"
#include "core/state/state.h"
#include "features/data_status/data/outbox_rows.h"

#include <QCoroTask>
#include <QObject>

namespace verallo {

// What the outbox screen does, without widgets: the rows of the unsent operations and the user's actions on
// them through the sync service, and "Sincronizar ahora".
class SyncScreenFlow : public QObject {
    Q_OBJECT
public:
    explicit SyncScreenFlow(ProviderContainer& container, QObject* parent = nullptr);

    // The membership is an administrator's; false while it loads.
    bool isAdmin() const;
    // There is a business to sync.
    bool canSyncNow() const;
    bool isSyncing() const { return m_syncing; }

    // The rows of the unsynced operations as the container holds them now.
    OutboxRows rows() const;

    // Retry, negative stock or current prices on `op`, then a sync pass of the business (not forced).
    // Negative stock without administrator rights raises StateError "ADMIN_REQUIRED".
    QCoro::Task<> act(OutboxOp op, OutboxAction action);
    // Takes the operation out of the queue when it waits for the user; the number of rows changed. No pass
    // follows.
    QCoro::Task<int> discard(QString opId);
    // A forced pass (after the one already running, if any); what to tell the user: "No hay internet ahora.
    // Se enviará sola cuando vuelva." when it found the server unreachable, else "N enviadas, M para
    // revisar", counting what both passes did. Empty without a membership.
    QCoro::Task<QString> syncNow();

signals:
    // The syncing flag changed.
    void changed();

private:
    void setSyncing(bool syncing);

    ProviderContainer& m_container;
    bool m_syncing = false;
    AliveToken m_alive;
};

} // namespace verallo
