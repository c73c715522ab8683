/*
 * Answers three setup calls on the test backend by checking their parameters and then writing to
 * its stored data. The two business handlers get the row from administeredBusiness and change it
 * in place, while the profile handler writes through updateUserMetadata for the calling user. Each
 * handler finishes its checks before its first write, so a refused call leaves the data as it was,
 * and a successful one answers null. installSetupProcedures ties the handlers to their names,
 * parameter lists and access levels.
 */
#include "support/backend/setup_procedures.h"

#include "support/backend/business_rows.h"
#include "support/backend/test_backend.h"

#include <QDate>

#include <set>

namespace verallo {

namespace {

// A missing key and a value that is not a string both come back as an empty string, which the
// callers' lists of accepted values then refuse.
std::string text(const Json& params, const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json setPaymentSettings(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    static const std::set<std::string> codes{"cup_cash", "cup_transfer", "usd_cash", "usd_zelle", "eur"};
    const Json methods = params.value("p_methods", Json());
    // A missing or null list is not an array, so it is refused in the same way as an empty one.
    if (!methods.is_array() || methods.empty())
        throw RpcError::business(QStringLiteral("INVALID_METHODS"));
    // The type is tested first because get would throw its own error on a value that is not a
    // string. Order and duplicates are kept as sent.
    for (const Json& method : methods)
        if (!method.is_string() || !codes.count(method.get<std::string>()))
            throw RpcError::business(QStringLiteral("INVALID_METHODS"));
    const std::string base = text(params, "p_base");
    const std::string usdMode = text(params, "p_usd_mode");
    if (base != "CUP" && base != "USD" && base != "EUR")
        throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
    if (usdMode != "auto" && usdMode != "manual")
        throw RpcError::business(QStringLiteral("INVALID_RATE_MODE"));
    // The row may have no settings object yet. An existing one is kept, so settings other than the
    // three below survive.
    if (!business["settings"].is_object())
        business["settings"] = Json::object();
    business["settings"]["base_currency"] = base;
    business["settings"]["payment_methods"] = methods;
    business["settings"]["usd_rate_mode"] = usdMode;
    return nullptr;
}

Json setBusinessProfile(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    static const std::set<std::string> categories{
        "alimentos",           "cafeteria",  "ropa_calzado", "belleza",
        "farmacia_perfumeria", "ferreteria", "tecnologia",   "hogar",
        "servicios",           "mayorista",  "otro"};
    const std::string category = text(params, "p_category");
    if (!categories.count(category))
        throw RpcError::business(QStringLiteral("INVALID_CATEGORY"));
    business["category"] = category;
    return nullptr;
}

Json setUserProfile(const Json& params, const RequestContext& context) {
    if (context.userId.isEmpty())
        throw RpcError::business(QStringLiteral("NOT_AUTHENTICATED"), 401);
    const Json birthday = params.value("p_birthday", Json());
    // A null or missing birthday is accepted and stored as null.
    if (!birthday.is_null()) {
        // A value that is not a string becomes an invalid date, as does an impossible day such as
        // 2023-02-30. Today by the backend's clock still passes.
        const QDate date = birthday.is_string()
                               ? QDate::fromString(qstr(birthday.get<std::string>()), Qt::ISODate)
                               : QDate();
        if (!date.isValid() || date > context.backend.clock().now().date())
            throw RpcError::business(QStringLiteral("INVALID_BIRTHDAY"));
    }
    const Json email = params.value("p_notify_email", Json());
    const Json push = params.value("p_notify_push", Json());
    // Both choices must be real booleans: a missing one reads as null and is refused, and so are 1
    // and "true".
    if (!email.is_boolean() || !push.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_PROFILE"));
    context.backend.updateUserMetadata(
        context.userId, Json{{"birthday", birthday}, {"notify_email", email}, {"notify_push", push}});
    return nullptr;
}

} // namespace

void installSetupProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("set_payment_settings"),
                              ProcedureParams{{"p_business", "p_base", "p_methods", "p_usd_mode"}},
                              setPaymentSettings, Access::Admin);
    backend.registerProcedure(QStringLiteral("set_business_profile"),
                              ProcedureParams{{"p_business", "p_category"}}, setBusinessProfile,
                              Access::Admin);
    // Registered without Access::Admin, since it changes only the caller's own metadata and checks
    // for a signed-in user itself.
    backend.registerProcedure(QStringLiteral("set_user_profile"),
                              ProcedureParams{{"p_birthday", "p_notify_email", "p_notify_push"}},
                              setUserProfile);
}

} // namespace verallo
