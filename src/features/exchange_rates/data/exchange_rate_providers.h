#pragma once

#include "core/state/state.h"
#include "features/exchange_rates/data/exchange_rate_provider.h"

#include <memory>
#include <optional>

namespace verallo {

// The one source of the current rate, over the database and the backend client.
extern const Provider<std::shared_ptr<ExchangeRateProvider>> exchangeRateProviderProvider;

// The rate this device holds; none when it holds none. Read again when invalidated (the live refresh, the
// rate screen, the checkout).
extern const FutureProvider<std::optional<ExchangeRate>> currentRateProvider;

} // namespace verallo
