/*
 * Turns each change of the payment settings into one remote procedure call with a time limit. The
 * public methods only pack their arguments and return the task of a free coroutine. That coroutine
 * holds the client pointer and its own copies, not the repository, so the repository may go away
 * while a call runs, but the client may not. Nothing is caught here: errors reach whoever awaits
 * the task.
 */
#include "features/payments/data/payments_repository.h"

#include "core/backend/backend_client.h"
#include "core/json/json_decimal.h"
#include "core/money/pay_method.h"
#include "core/providers.h"

namespace verallo {

namespace {

QCoro::Task<QString> saveSettings(BackendClient* client, QString businessId, QStringList methods,
                                  QString chosenBase, QString usdMode) {
    const QString base = deriveBase(methods, chosenBase);
    // Starts as an array because a default Json is null: an empty list of methods is sent as [].
    Json codes = Json::array();
    for (const QString& code : methods)
        codes.push_back(sstr(code));
    // The mode depends on the derived base, not on `chosenBase`: with "CUP" a `usdMode` of "auto"
    // is sent as it is, with "USD" it becomes "manual".
    const QString mode = base == QLatin1String("CUP") ? usdMode : QStringLiteral("manual");
    co_await client
        ->rpc(QStringLiteral("set_payment_settings"), Json{{"p_business", sstr(businessId)},
                                                           {"p_base", sstr(base)},
                                                           {"p_methods", std::move(codes)},
                                                           {"p_usd_mode", sstr(mode)}})
        .timeout(PaymentsRepository::kWriteLimit);
    // The base computed above, given back only after the call has succeeded; the server's answer
    // is not read.
    co_return base;
}

QCoro::Task<> call(BackendClient* client, QString procedure, Json params) {
    co_await client->rpc(procedure, std::move(params)).timeout(PaymentsRepository::kWriteLimit);
}

} // namespace

PaymentsRepository::PaymentsRepository(BackendClient& client) : m_client(&client) {}

QCoro::Task<QString> PaymentsRepository::savePaymentSettings(QString businessId, QStringList methods,
                                                             QString chosenBase, QString usdMode) {
    return saveSettings(m_client, std::move(businessId), std::move(methods), std::move(chosenBase),
                        std::move(usdMode));
}

QCoro::Task<> PaymentsRepository::setBusinessRate(QString businessId, QString currency, Decimal value) {
    return call(m_client, QStringLiteral("set_business_rate"),
                Json{{"p_business", sstr(businessId)},
                     {"p_currency", sstr(currency)},
                     {"p_value", decimalToJson(value)}});
}

QCoro::Task<> PaymentsRepository::setEurRateMode(QString businessId, QString mode) {
    return call(m_client, QStringLiteral("set_eur_rate_mode"),
                Json{{"p_business", sstr(businessId)}, {"p_mode", sstr(mode)}});
}

const Provider<std::shared_ptr<PaymentsRepository>> paymentsRepositoryProvider{
    "paymentsRepository", [](Ref& ref) -> std::shared_ptr<PaymentsRepository> {
        return std::make_shared<PaymentsRepository>(*ref.watch(backendProvider));
    }};

} // namespace verallo
