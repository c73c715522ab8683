/*
 * Builds the payment set-up that money screens read. The provider hands its three dependencies to
 * readConfig, which awaits the membership, gets the rates through the offline cache with
 * fetchRates as loader, and parses them. A failed read ends in the default set-up instead of an
 * error. Once a membership is found, the base currency label held by Money, which is shared state,
 * is written as well.
 */
#include "features/payments/data/payments_providers.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"

namespace verallo {

namespace {

constexpr Millis kRatesLimit{15000};

QCoro::Task<Json> fetchRates(BackendClient* backend, QString businessId) {
    co_return co_await backend->rpc(QStringLiteral("business_rates"), Json{{"p_business", sstr(businessId)}})
        .timeout(kRatesLimit);
}

QCoro::Task<PaymentConfig> readConfig(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                      SharedFuture<std::optional<Membership>> membership) {
    std::optional<Membership> current;
    // A membership that fails to load leaves `current` empty and so takes the same path as having
    // none.
    try {
        current = co_await membership;
    } catch (...) {
        qCWarning(lcNetwork) << "No membership for the payment set-up:"
                             << errorLogText(std::current_exception());
    }
    if (!current)
        co_return PaymentConfig{};
    PaymentConfig config;
    try {
        const QString business = current->businessId();
        const Cached<Json> answer = co_await cachedFetch<Json>(
            *db, paymentConfigKey(business), [backend, business] { return fetchRates(backend, business); });
        // Parsing stays inside the try: an answer that was fetched or saved but cannot be read
        // also ends in the default set-up.
        config = PaymentConfig::fromJson(answer.value);
    } catch (...) {
        // Every money screen must go on working: the default set-up stands in.
        qCWarning(lcNetwork) << "Payment set-up unavailable, using the default:"
                             << errorLogText(std::current_exception());
        config = PaymentConfig{};
    }
    Money::setBaseCurrencyLabel(config.baseCurrency);
    co_return config;
}

} // namespace

QString paymentConfigKey(const QString& businessId) {
    return QStringLiteral("payments:") + businessId;
}

const FutureProvider<PaymentConfig> paymentConfigProvider{
    "paymentConfig", [](Ref& ref) {
        // The dependencies are watched before the coroutine first suspends, so it never needs
        // `ref` afterwards.
        return readConfig(ref.watch(backendProvider), ref.watch(databaseProvider),
                          ref.watchFuture(membershipProvider));
    }};

} // namespace verallo
