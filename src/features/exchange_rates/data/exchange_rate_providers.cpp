/*
 * Builds the rate source from the database and the backend client, and reads the current rate
 * through that source.
 */
#include "features/exchange_rates/data/exchange_rate_providers.h"

#include "core/providers.h"
#include "features/exchange_rates/data/exchange_rate_repository.h"

namespace verallo {

const Provider<std::shared_ptr<ExchangeRateProvider>> exchangeRateProviderProvider{
    "exchangeRateProvider", [](Ref& ref) -> std::shared_ptr<ExchangeRateProvider> {
        // The source keeps the client as a raw pointer, so the backend client must outlive it.
        return std::make_shared<ApiExchangeRateProvider>(ref.watch(databaseProvider),
                                                         *ref.watch(backendProvider));
    }};

const FutureProvider<std::optional<ExchangeRate>> currentRateProvider{
    "currentRate", [](Ref& ref) { return ref.watch(exchangeRateProviderProvider)->current(); }};

} // namespace verallo
