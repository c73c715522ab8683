#pragma once

#include "core/state/state.h"
#include "features/payments/data/payment_config.h"
#include "features/payments/data/write_outcome.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace verallo {

class PaymentsRepository;

// What the euro rate card shows and does, without widgets: the business's euro rate from the payment
// set-up (the default one while that is not read), whether it follows the market or is written by hand, and,
// for an administrator, the change of that mode and the manual value, one write at a time.
class EuroRateFlow : public QObject {
    Q_OBJECT
public:
    explicit EuroRateFlow(ProviderContainer& container, QObject* parent = nullptr);

    // The payment set-up read last, or the default one while there is none.
    PaymentConfig config() const;
    // The card shows at all: the base currency is not the euro.
    bool isShown() const;
    // The membership is an administrator's; false while it loads.
    bool isAdmin() const;
    bool isBusy() const { return m_busy; }
    // The euro rate follows the market ("auto").
    bool isAutomatic() const;

    // The value in the base currency, or "—" without one.
    QString valueText() const;
    // "Sin tasa todavía", "Fuente: elTOQUE" or "Fuente: manual", then " · " and the fetched time
    // ("dd/MM HH:mm") when the rate has one.
    QString sourceText() const;
    // What the manual field is labelled with: the base currency + " por 1 EUR".
    QString fieldLabel() const;

    // "auto" or "manual", through "set_eur_rate_mode"; Done with "El euro se actualiza con elTOQUE" or
    // "Tasa del euro manual".
    QCoro::Task<WriteOutcome> setMode(QString mode);
    // The typed value (above 0) as the manual euro rate; Invalid, naming the base currency, for anything
    // else; Done with "Tasa guardada: 1 EUR = …". The caller clears its field only when it is Done.
    QCoro::Task<WriteOutcome> save(QString text);

signals:
    // The busy flag changed.
    void changed();

private:
    using Action = std::function<QCoro::Task<>(PaymentsRepository&, QString businessId)>;
    QCoro::Task<WriteOutcome> run(Action action, QString message);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    bool m_busy = false;
};

} // namespace verallo
