/*
 * Lets a shop's administrators change its exchange rates. Both procedures first find the shop
 * through administeredBusiness, then check their parameters, and throw a business error before
 * changing anything. A new rate is a full "exchange_rates" row built by rateRow and handed to
 * replaceRate, which makes it current. The euro mode itself lives in the shop's "settings", so it
 * outlasts the rates that come and go.
 */
#include "support/backend/payment_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/business_rows.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/test_backend.h"

#include <QUuid>

namespace verallo {

namespace {

// A missing, null or non-string parameter becomes an empty string, which the callers' own checks
// then refuse with their error codes.
std::string text(const Json& params, const char* key) {
    const Json value = params.value(key, Json());
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string nowIso(const TestBackend& backend) {
    return sstr(backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
}

// A rate above 0 in the parameter `key`, as a JSON number the way numeric columns come out.
Json positiveValue(const Json& params, const char* key) {
    Decimal value;
    try {
        value = decimalFromJson(params.value(key, Json()));
    } catch (const std::exception&) {
        // Not a number at all: refused the same way as a value of 0 or less.
    }
    if (value.sign() <= 0)
        throw RpcError::business(QStringLiteral("INVALID_EXCHANGE_RATE"));
    // Parsing the decimal's text gives a JSON number instead of a string: the text 412.5 becomes
    // the number 412.5.
    return Json::parse(value.toString().toStdString());
}

Json rateRow(TestBackend& backend, const Json& business, const std::string& currency, Json value,
             const char* mode, const char* source) {
    // Read once, so that "source_timestamp" and "fetched_at" of the row are equal.
    const std::string now = nowIso(backend);
    return Json{
        {"id", newId()},
        {"business_id", business["id"]},
        {"currency_code", currency},
        {"quote", businessSettings(backend, business["id"].get<std::string>()).value("base_currency", "CUP")},
        {"cup_per_unit", std::move(value)},
        {"mode", mode},
        {"source", source},
        {"source_timestamp", now},
        {"fetched_at", now},
        {"stale", false}};
}

Json setBusinessRate(const Json& params, const RequestContext& context) {
    const Json& business = administeredBusiness(params, context);
    const std::string currency = text(params, "p_currency");
    const Json settings = businessSettings(context.backend, business["id"].get<std::string>());
    // The base currency needs no rate against itself: a shop with base "USD" can set only "EUR"
    // here.
    if ((currency != "USD" && currency != "EUR") || settings.value("base_currency", "CUP") == currency)
        throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
    Json rate =
        rateRow(context.backend, business, currency, positiveValue(params, "p_value"), "manual", "manual");
    // Copied before the row is moved into replaceRate, because `rate` can't be read after that.
    const Json id = rate["id"];
    replaceRate(context.backend, std::move(rate));
    return Json{{"rate_id", id}};
}

Json setEurRateMode(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    const std::string mode = text(params, "p_mode");
    if (mode != "auto" && mode != "manual")
        throw RpcError::business(QStringLiteral("INVALID_RATE_MODE"));
    // Settings that are absent or not an object are replaced, since a key can't be set on a string
    // or an array.
    if (!business["settings"].is_object())
        business["settings"] = Json::object();
    business["settings"]["eur_rate_mode"] = mode;
    // Without an "EUR" row in the market the mode is still saved and the current rate stays.
    // Switching to "manual" also leaves the rate as it is.
    if (mode == "auto")
        for (const Json& market : context.backend.table(QStringLiteral("market_rates")))
            if (market.value("currency", Json()) == "EUR") {
                replaceRate(context.backend, rateRow(context.backend, business, "EUR",
                                                     market.value("value", Json()), "auto", "eltoque"));
                break;
            }
    return nullptr;
}

} // namespace

void installPaymentProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("set_business_rate"),
                              ProcedureParams{{"p_business", "p_currency", "p_value"}}, setBusinessRate,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_eur_rate_mode"), ProcedureParams{{"p_business", "p_mode"}},
                              setEurRateMode, Access::Admin);
}

} // namespace verallo
