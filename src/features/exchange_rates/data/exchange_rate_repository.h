#pragma once

#include "core/config/env.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate_provider.h"

#include <QUrl>

#include <memory>

namespace verallo {

class AppDatabase;
class BackendClient;

// The current rate from the local `cached_rates` table, the refresh through the maker's web service and the
// manual rate through the outbox.
class ApiExchangeRateProvider : public ExchangeRateProvider {
public:
    static constexpr Millis kRefreshLimit{20000};

    // `rateServiceUrl`: the maker's web service. The user's token goes only to an https address (or http to
    // this computer): with any other address, or none, the refresh is never requested.
    ApiExchangeRateProvider(std::shared_ptr<AppDatabase> db, BackendClient& client,
                            QString rateServiceUrl = Env::rateServiceUrl());

    QCoro::Task<std::optional<ExchangeRate>> current() override;
    // POST "/v1/exchange-rate/refresh" without a body, with the signed-in user's bearer token, within 20 s;
    // true only for a 200 answer. A redirect is never followed, so the token reaches no other address.
    QCoro::Task<bool> requestRefresh() override;
    // One transaction replaces every cached rate by the manual one (a new id, source "manual", fetched now);
    // then a "set_manual_rate" row {"p_business", "p_cup_per_usd", "p_id" = the rate's id, "p_effective_at"}
    // is queued for the signed-in user.
    QCoro::Task<> setManual(QString businessId, Decimal cupPerUsd) override;

private:
    std::shared_ptr<AppDatabase> m_db;
    BackendClient* m_client;
    // Empty when the refresh is off.
    QUrl m_refreshUrl;
};

} // namespace verallo
