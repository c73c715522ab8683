#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"
#include "features/team/data/team_repository.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// What a team permission switch does, without widgets. It is shown to an administrator only; its position is
// always the flag of the payment configuration as last read (off while none is), never moved ahead of the
// server; one change at a time, with the switch disabled meanwhile.
class PermissionSwitchFlow : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        QString message;
        bool error = false;
    };

    PermissionSwitchFlow(ProviderContainer& container, TeamPermission permission, QObject* parent = nullptr);

    TeamPermission permission() const { return m_permission; }
    bool isShown() const;
    bool isOn() const;
    bool isBusy() const { return m_busy; }

    // Sends the new position. Success: a light tap, the configuration read again and the message of the new
    // position. Failure (the time-out included): the friendly text; the configuration is read again all the
    // same, since a call whose answer was lost may have changed it. Nothing without a membership or while a
    // change is under way.
    QCoro::Task<std::optional<Outcome>> set(bool on);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    TeamPermission m_permission;
    bool m_busy = false;
    std::vector<ProviderSubscription> m_subscriptions;
    AliveToken m_alive;
};

} // namespace verallo
