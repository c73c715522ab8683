/*
 * Restores a user's kept cart and loads the exchange rate and the payment configuration, each
 * behind a provider. The two future providers watch what they depend on and hand it to coroutines
 * that read the database or, through the cache, the backend. JSON fields pass mostly through
 * textOf and decimalOf, which turn a wrong type into no value; the cart reader then gives up as a
 * whole, while the configuration reader falls back field by field.
 */
#include "features/sale/sale_services.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"

namespace verallo {

namespace {

constexpr Millis kRatesLimit{15000};

std::optional<QString> textOf(const Json& object, const char* name) {
    if (object.is_object() && object.contains(name) && object[name].is_string())
        return qstr(object[name].get<std::string>());
    return std::nullopt;
}

// Absent, null and unreadable numbers all end as no value; the callers decide whether that
// matters.
std::optional<Decimal> decimalOf(const Json& object, const char* name) {
    if (!object.is_object() || !object.contains(name) || object[name].is_null())
        return std::nullopt;
    try {
        return Decimal::parse(object[name]);
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<ExchangeRate>> readRate(std::shared_ptr<AppDatabase> db) {
    const std::optional<CachedRate> rate = co_await db->latestRate();
    if (!rate)
        co_return std::nullopt;
    const std::optional<QString> stale = co_await db->getValue(kv::rateStale);
    // A flag that was never stored compares unequal to "1", so the rate then counts as not stale.
    co_return ExchangeRate{rate->cupPerUnit, stale == QStringLiteral("1"), rate->fetchedAt};
}

QCoro::Task<Json> fetchRates(BackendClient* backend, QString businessId) {
    co_return co_await backend->rpc(QStringLiteral("business_rates"), Json{{"p_business", sstr(businessId)}})
        .timeout(kRatesLimit);
}

QCoro::Task<PaymentConfig> readPaymentConfig(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                             std::optional<QString> businessId) {
    PaymentConfig config;
    if (businessId) {
        try {
            const QString id = *businessId;
            const Cached<Json> cached = co_await cachedFetch<Json>(
                *db, QStringLiteral("payments:") + id, [backend, id] { return fetchRates(backend, id); });
            config = PaymentConfig::fromJson(cached.value);
        } catch (...) {
            // A failure of the cache, the backend or the reading ends in the defaults, so the
            // provider yields a configuration instead of an error.
            config = PaymentConfig{};
        }
    }
    // Reached with and without a business, so the label of an earlier business does not linger:
    // without one it goes back to CUP.
    Money::setBaseCurrencyLabel(config.baseCurrency);
    co_return config;
}

} // namespace

std::optional<Cart> cartFromJson(const Json& json, const QString& userId) {
    if (!json.is_object() || textOf(json, "user") != userId || !json.contains("lines") ||
        !json["lines"].is_array())
        return std::nullopt;
    Cart cart;
    cart.userId = userId;
    for (const Json& line : json["lines"]) {
        const auto id = textOf(line, "product_id");
        const auto quantity = decimalOf(line, "quantity");
        const auto price = decimalOf(line, "price");
        // One unreadable line rejects the whole cart rather than restoring part of a sale; a
        // missing name alone becomes empty text.
        if (!id || !quantity || !price)
            return std::nullopt;
        cart.lines.append(CartLine{*id, textOf(line, "name").value_or(QString()), *quantity, *price});
    }
    return cart;
}

CartNotifier::CartNotifier(std::optional<QString> userId, std::shared_ptr<AppDatabase> database)
    : Notifier(Cart{userId, {}}), m_database(std::move(database)) {
    if (userId && m_database)
        restore();
}

QCoro::Task<> CartNotifier::restore() {
    // What the coroutine needs is copied into locals before the wait, as the notifier may be gone
    // afterwards. m_alive goes with it, which the weak pointer can tell.
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<AppDatabase> db = m_database;
    const QString userId = *state().userId;
    std::optional<QString> kept;
    try {
        kept = co_await db->getValue(kv::cart);
    } catch (...) {
    }
    // Expiry is tested first because state() reads the notifier. A cart that got lines during the
    // wait is kept, not overwritten.
    if (alive.expired() || !kept || !state().isEmpty())
        co_return;
    // Parsing without exceptions gives a discarded value for broken text, which cartFromJson
    // rejects as not an object.
    const Json json = Json::parse(sstr(*kept), nullptr, false);
    if (auto cart = cartFromJson(json, userId))
        setState(*cart);
}

const NotifierProvider<CartNotifier> cartProvider{
    "cart", [](Ref& ref) {
        return std::make_unique<CartNotifier>(ref.read(currentUserIdProvider), ref.read(databaseProvider));
    }};

const FutureProvider<std::optional<ExchangeRate>> currentRateProvider{
    "currentRate", [](Ref& ref) { return readRate(ref.watch(databaseProvider)); }};

std::optional<RateInfo> PaymentConfig::rateOf(const QString& currency) const {
    for (const RateInfo& rate : rates)
        if (rate.currency == currency)
            return rate;
    return std::nullopt;
}

PaymentConfig PaymentConfig::fromJson(const Json& json) {
    PaymentConfig config;
    if (!json.is_object())
        return config;
    if (auto base = textOf(json, "base_currency"))
        config.baseCurrency = *base;
    if (json.contains("pay_methods") && json["pay_methods"].is_array()) {
        // Cleared only when the answer has a list: an empty list leaves no methods, a missing one
        // keeps the two defaults.
        config.payMethods.clear();
        for (const Json& method : json["pay_methods"])
            if (method.is_string())
                config.payMethods << qstr(method.get<std::string>());
    }
    config.usdRateMode = textOf(json, "usd_rate_mode").value_or(config.usdRateMode);
    config.eurRateMode = textOf(json, "eur_rate_mode").value_or(config.eurRateMode);
    if (json.contains("rates") && json["rates"].is_array())
        for (const Json& rate : json["rates"]) {
            auto currency = textOf(rate, "currency");
            if (!currency)
                continue;
            RateInfo info{*currency, decimalOf(rate, "value"), textOf(rate, "id"), textOf(rate, "mode"), {}};
            if (auto at = textOf(rate, "fetched_at"))
                info.fetchedAt = QDateTime::fromString(*at, Qt::ISODateWithMs).toLocalTime();
            config.rates << info;
        }
    const Json settings = json.value("settings", Json::object());
    const auto isOn = [&settings](const char* key) {
        // The comparison respects the JSON type, so the text "true" or the number 1 leaves a
        // switch off.
        return settings.is_object() && settings.value(key, Json(false)) == Json(true);
    };
    config.shareProducts = isOn("share_products");
    config.sellersCanReceive = isOn("sellers_can_receive");
    return config;
}

const FutureProvider<PaymentConfig> paymentConfigProvider{
    "paymentConfig", [](Ref& ref) {
        const auto membership = ref.watch(membershipProvider);
        std::optional<QString> businessId;
        // Without a membership value businessId stays empty, which gives the defaults; watching
        // the membership runs this again once it changes.
        if (membership.hasValue() && membership.value())
            businessId = membership.value()->businessId();
        return readPaymentConfig(ref.watch(backendProvider), ref.watch(databaseProvider), businessId);
    }};

} // namespace verallo
