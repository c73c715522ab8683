#pragma once

#include "core/money/decimal.h"
#include "features/exchange_rates/data/exchange_rate.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

// Where the current US dollar rate comes from, how a fresh automatic one is asked for and how one is set by
// hand.
class ExchangeRateProvider {
public:
    virtual ~ExchangeRateProvider() = default;

    // The rate this device holds now; none when it holds none.
    virtual QCoro::Task<std::optional<ExchangeRate>> current() = 0;
    // Asks for a new automatic rate; true when the request was accepted. Never raises. The local rate changes
    // only with the next download of the business's rates.
    virtual QCoro::Task<bool> requestRefresh() = 0;
    // Makes `cupPerUsd` the current rate at once, offline too, and queues it for the server (sent with the
    // next sync run). Database errors reach the caller.
    virtual QCoro::Task<> setManual(QString businessId, Decimal cupPerUsd) = 0;
};

} // namespace verallo
