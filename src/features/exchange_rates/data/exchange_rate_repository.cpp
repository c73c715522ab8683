/*
 * Reads the cached dollar rate, asks the rate service for a new one and stores a manual one. The
 * provider's methods only hand over to free coroutines, which take the shared database pointer and
 * the other arguments by value, so a suspended call does not need the provider object itself. A
 * refresh request writes nothing locally, while a manual rate goes first into the cache and then
 * into the outbox.
 */
#include "features/exchange_rates/data/exchange_rate_repository.h"

#include "core/async/timeout.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/json/json_decimal.h"
#include "core/logging/log.h"
#include "core/time/server_time.h"
#include "features/exchange_rates/data/rate_keys.h"
#include "features/exchange_rates/data/rate_store.h"

#include <QUuid>

namespace verallo {

namespace {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An empty URL means that the refresh is off. A refused address is caught here, so it cannot make
// the provider's constructor throw.
QUrl refreshAddress(const QString& serviceUrl) {
    if (serviceUrl.isEmpty())
        return {};
    try {
        return QUrl(checkedBaseUrl(serviceUrl) + QStringLiteral("/v1/exchange-rate/refresh"),
                    QUrl::StrictMode);
    } catch (const ArgumentError&) {
        qCWarning(lcNetwork) << "The rate service address is not https; the rate refresh stays off";
        return {};
    }
}

QCoro::Task<std::optional<ExchangeRate>> readCurrent(std::shared_ptr<AppDatabase> db) {
    // The temporary store lives until the end of this whole expression, so it is still there when
    // the awaited read resumes.
    const std::optional<CachedRate> row = co_await RateStore(*db).latest();
    if (!row)
        co_return std::nullopt;
    const bool stale = co_await kv::rateStale.read(*db);
    co_return ExchangeRate(row->id, row->cupPerUnit, row->source, row->fetchedAt, row->sourceTimestamp,
                           stale);
}

QCoro::Task<bool> askRefresh(BackendClient* client, QUrl address) {
    const auto& session = client->auth().currentSession();
    if (!session || address.isEmpty())
        co_return false;
    BackendClient::SendOptions options;
    options.bearer = session->accessToken;
    // The request and the timeout share this switch, so that reaching the limit can also stop the
    // request.
    AbortSwitch abort;
    options.abort = abort;
    try {
        // The client follows no redirect: a 3xx answer is just not 200.
        const HttpAnswer answer = co_await timeout(client->send("POST", address, std::move(options)),
                                                   ApiExchangeRateProvider::kRefreshLimit, appClock(), abort);
        if (answer.status == HttpStatus::Ok)
            co_return true;
        qCWarning(lcNetwork) << "The rate refresh was not accepted: HTTP" << answer.status;
    } catch (...) {
        // Every failure, the time limit included, ends as a logged false; callers rely on no
        // exception coming out.
        qCWarning(lcNetwork).noquote()
            << "The rate refresh failed:" << errorLogText(std::current_exception());
    }
    co_return false;
}

QCoro::Task<> storeManual(std::shared_ptr<AppDatabase> db, BackendClient* client, QString businessId,
                          Decimal cupPerUsd) {
    // The id and the time are taken once and used in both the cached row and the payload, so the
    // device and the server know the rate by the same id.
    const QString rateId = newUuid();
    const QDateTime now = appClock().now();
    const CachedRateChanges row =
        CachedRateChanges::insert(rateId, cupPerUsd, QStringLiteral("manual"), now, Value<QDateTime>::null());
    // Removing and inserting in one transaction means a failure leaves the old rates in place
    // instead of an empty table.
    co_await db->transaction<void>([row](Executor& ex) {
        ex.remove(CachedRates(), SqlExpr{});
        ex.insert(CachedRates(), row);
    });

    const auto& session = client->auth().currentSession();
    const QString userId = session ? session->user.id : QString();
    const Json payload{{"p_business", sstr(businessId)},
                       {"p_cup_per_usd", decimalToJson(cupPerUsd)},
                       {"p_id", sstr(rateId)},
                       {"p_effective_at", sstr(utcIsoText(now))}};
    // The outbox row gets an id of its own, distinct from the rate's id in "p_id".
    co_await db->enqueue(OutboxOpChanges::insert(
        newUuid(), businessId, userId, QStringLiteral("set_manual_rate"), qstr(payload.dump()), now, now));
}

} // namespace

ApiExchangeRateProvider::ApiExchangeRateProvider(std::shared_ptr<AppDatabase> db, BackendClient& client,
                                                 QString rateServiceUrl)
    : m_db(std::move(db)), m_client(&client), m_refreshUrl(refreshAddress(rateServiceUrl)) {}

QCoro::Task<std::optional<ExchangeRate>> ApiExchangeRateProvider::current() {
    return readCurrent(m_db);
}

QCoro::Task<bool> ApiExchangeRateProvider::requestRefresh() {
    return askRefresh(m_client, m_refreshUrl);
}

QCoro::Task<> ApiExchangeRateProvider::setManual(QString businessId, Decimal cupPerUsd) {
    return storeManual(m_db, m_client, std::move(businessId), std::move(cupPerUsd));
}

} // namespace verallo
