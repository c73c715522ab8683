/*
 * Builds the shop's payment set-up from the server's JSON and answers questions about currencies
 * and rates from it. Parsing is strict: a missing key or a wrong type raises FormatException, so
 * no half-filled set-up gets out. The exceptions are the euro mode, which may be absent, and the
 * switches, which fall back to false. The conversions go from method code to currency to rate, and
 * treat the base currency as needing no rate.
 */
#include "features/payments/data/payment_config.h"

#include "core/errors.h"
#include "core/money/pay_method.h"

namespace verallo {

namespace {

// Returns a reference into `object`, which must outlive it. A key present with null passes here
// and is left for the caller's type check to reject.
const Json& member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        throw FormatException(QStringLiteral("The payment set-up lacks \"%1\"").arg(QLatin1String(key)));
    return *it;
}

QString text(const Json& value, const char* key) {
    if (!value.is_string())
        throw FormatException(
            QStringLiteral("\"%1\" of the payment set-up is not text").arg(QLatin1String(key)));
    return qstr(value.get<std::string>());
}

// Never raises: a missing key, null, 1 or the text "true" all count as false, so a right is
// granted only by a real JSON true.
bool isTrue(const Json& settings, const char* key) {
    auto it = settings.find(key);
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

PaymentConfig PaymentConfig::fromJson(const Json& answer) {
    if (!answer.is_object())
        throw FormatException(QStringLiteral("The payment set-up is not an object"));
    const Json& settings = member(answer, "settings");
    if (!settings.is_object())
        throw FormatException(QStringLiteral("\"settings\" of the payment set-up is not an object"));

    PaymentConfig config;
    config.baseCurrency = text(member(settings, "base_currency"), "base_currency");
    const Json& methods = member(settings, "payment_methods");
    if (!methods.is_array())
        throw FormatException(QStringLiteral("\"payment_methods\" of the payment set-up is not a list"));
    // The default already holds the two peso methods; without clearing, the server's codes would
    // be added after them.
    config.methods.clear();
    for (const Json& method : methods)
        config.methods.append(text(method, "payment_methods"));
    config.usdRateMode = text(member(settings, "usd_rate_mode"), "usd_rate_mode");
    // Missing or null keeps the default "manual", but a present value of another type still
    // raises.
    if (auto eur = settings.find("eur_rate_mode"); eur != settings.end() && !eur->is_null())
        config.eurRateMode = text(*eur, "eur_rate_mode");
    config.shareProducts = isTrue(settings, "share_products");
    config.sellersCanReceive = isTrue(settings, "sellers_can_receive");
    config.sellersCanWithdraw = isTrue(settings, "sellers_can_withdraw");

    const Json& rates = member(answer, "rates");
    if (!rates.is_array())
        throw FormatException(QStringLiteral("\"rates\" of the payment set-up is not a list"));
    for (const Json& rate : rates)
        config.rates.append(RateInfo::fromJson(rate));
    return config;
}

std::optional<RateInfo> PaymentConfig::rateOf(const QString& currency) const {
    for (const RateInfo& rate : rates)
        if (rate.currency == currency)
            return rate;
    return std::nullopt;
}

// A code outside the catalogue falls back to the base currency, so amountIn() gives none for it
// and missingRate() says false.
QString PaymentConfig::currencyOf(const QString& code) const {
    const std::optional<PayMethod> method = payMethodOf(code);
    return method ? method->currency() : baseCurrency;
}

std::optional<Decimal> PaymentConfig::amountIn(const QString& code, const Decimal& amount) const {
    const QString currency = currencyOf(code);
    if (currency == baseCurrency)
        return std::nullopt;
    const std::optional<RateInfo> rate = rateOf(currency);
    if (!rate || !rate->hasValue())
        return std::nullopt;
    // The rate is in base units per foreign unit, hence the division. With 1000 CUP at 480 per
    // euro the quotient 2.08333… is cut to 2.08333333 and rounded to 2.08.
    return (amount / *rate->value).truncate(8).round(2);
}

bool PaymentConfig::missingRate(const QString& code) const {
    const QString currency = currencyOf(code);
    if (currency == baseCurrency)
        return false;
    const std::optional<RateInfo> rate = rateOf(currency);
    return !rate || !rate->hasValue();
}

std::map<QString, QString> PaymentConfig::rateIds() const {
    std::map<QString, QString> ids;
    for (const RateInfo& rate : rates)
        if (rate.rateId)
            ids.insert_or_assign(rate.currency, *rate.rateId);
    return ids;
}

QStringList PaymentConfig::checkoutMethods() const {
    // Works on a copy, so the accepted methods stay as saved. With base "CUP", "cup_cash" alone
    // becomes "cup_cash", "eur".
    QStringList offered = methods;
    const QString euro = QStringLiteral("eur");
    if (baseCurrency != QLatin1String("EUR") && !offered.contains(euro))
        offered << euro;
    return offered;
}

} // namespace verallo
