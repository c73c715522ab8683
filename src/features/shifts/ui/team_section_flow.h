#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace verallo {

// What the administrator's team section does, without widgets: the two business switches, each sent at most
// once at a time and never moved before the server took it (the switches show the settings read back).
class TeamSectionFlow : public QObject {
    Q_OBJECT
public:
    explicit TeamSectionFlow(ProviderContainer& container, QObject* parent = nullptr);

    bool isSwitchingRequirement() const { return m_requirement; }
    bool isSwitchingWithdraw() const { return m_withdraw; }

    // "Exigir turno a los vendedores": on success the setting is stored; it is read again in any case (a
    // call whose answer was lost may have changed it). The friendly text of a failure (a time-out too), or
    // none; nothing happens without a membership.
    QCoro::Task<std::optional<QString>> setRequireShift(bool value);
    // "Los vendedores pueden sacar dinero de la caja": then the payment set-up is read again.
    QCoro::Task<std::optional<QString>> setSellersCanWithdraw(bool value);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    bool m_requirement = false;
    bool m_withdraw = false;
    AliveToken m_alive;
};

} // namespace verallo
