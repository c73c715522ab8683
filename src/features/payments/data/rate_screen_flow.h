#pragma once

#include "core/state/state.h"
#include "features/exchange_rates/data/exchange_rate.h"
#include "features/payments/data/write_outcome.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace verallo {

// What the exchange-rate screen does, without widgets: asks for a fresh dollar rate and brings the local one
// up to date through a sync pass, and lets an administrator write the day's rate by hand while the shop has
// no rate or a manual one.
class RateScreenFlow : public QObject {
    Q_OBJECT
public:
    explicit RateScreenFlow(ProviderContainer& container, QObject* parent = nullptr);

    bool isSaving() const { return m_saving; }
    // The membership is an administrator's; false while it loads.
    bool isAdmin() const;
    // The manual entry is offered: to an administrator, once the current rate is read, while there is none
    // or it is manual.
    bool offersManualEntry() const;

    // Asks the rate service for a fresh rate, runs a sync pass for the business and reads the current rate
    // again (whatever the service said). Done, with "No se pudo actualizar ahora. Se usa la última tasa
    // disponible." when the service refused and the manual entry is not offered.
    QCoro::Task<WriteOutcome> refresh();
    // The typed rate (above 0, thousands dots allowed) stored on this device at once and queued for the
    // server, then a sync pass. Invalid with "Escribe cuántos CUP vale 1 USD, por ejemplo 410."; Done with
    // the saved rate, told as kept on this device while the sync is offline; Failed with the error's text.
    // The caller clears its field only when it is Done.
    QCoro::Task<WriteOutcome> saveManual(QString text);

signals:
    // The saving flag changed.
    void changed();

private:
    QCoro::Task<> refreshFromServer();
    void setSaving(bool saving);

    ProviderContainer& m_container;
    bool m_saving = false;
};

} // namespace verallo
