#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace verallo {

class BackendClient;

// The writes of the shop's payment set-up, each a remote procedure for administrators (the server refuses
// everybody else), given 15 s.
class PaymentsRepository {
public:
    static constexpr Millis kWriteLimit{15000};

    explicit PaymentsRepository(BackendClient& client);

    // "set_payment_settings": the accepted `methods` in their order, the base currency they imply
    // (`deriveBase` of them and `chosenBase`) and the dollar rate mode (`usdMode` when that base is "CUP",
    // else "manual": only a peso shop follows the market rate). Gives the base currency saved.
    QCoro::Task<QString> savePaymentSettings(QString businessId, QStringList methods, QString chosenBase,
                                             QString usdMode);
    // "set_business_rate": `value` units of the base currency per 1 `currency`, written by hand.
    QCoro::Task<> setBusinessRate(QString businessId, QString currency, Decimal value);
    // "set_eur_rate_mode": "auto" or "manual".
    QCoro::Task<> setEurRateMode(QString businessId, QString mode);

private:
    BackendClient* m_client;
};

// The repository over the backend client.
extern const Provider<std::shared_ptr<PaymentsRepository>> paymentsRepositoryProvider;

} // namespace verallo
