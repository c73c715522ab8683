/*
 * Serves the payment configuration of a business to its active members, filling in what the stored
 * settings leave out. The procedure first passes through memberBusiness, which checks the caller
 * and finds the row, and then builds its answer on a copy, so the defaults never reach the stored
 * business.
 */
#include "support/backend/root_procedures.h"

#include "support/backend/test_backend.h"

namespace verallo {

namespace {

// Gives an empty string for a missing or non-text field, so odd rows don't raise here.
QString textAt(const Json& row, const char* key) {
    auto it = row.find(key);
    return it != row.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// The business row `params` names when the caller is an active member of it; raises otherwise, as the
// server's row security does.
const Json& memberBusiness(const Json& params, const RequestContext& context) {
    const QString business = params.is_object() ? textAt(params, "p_business") : QString();
    bool member = false;
    for (const Json& row : context.backend.table(QStringLiteral("business_members")))
        if (textAt(row, "business_id") == business && textAt(row, "user_id") == context.userId &&
            row.value("is_active", Json(false)) == Json(true))
            member = true;
    if (member)
        for (const Json& row : context.backend.table(QStringLiteral("businesses")))
            if (textAt(row, "id") == business)
                return row;
    // A member whose business has no row ends here too, with the same error as a stranger.
    throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
}

} // namespace

void installRootProcedures(TestBackend& backend) {
    backend.registerProcedure(
        QStringLiteral("business_rates"), [](const Json& params, const RequestContext& context) -> Json {
            const Json& business = memberBusiness(params, context);
            const Json settings = business.value("settings", Json::object());
            Json answer = settings.is_object() ? settings.value("payments", Json::object()) : Json::object();
            // "payments" may hold something other than an object, such as null, and adding keys to
            // that could raise.
            if (!answer.is_object())
                answer = Json::object();
            if (!answer.contains("base_currency"))
                answer["base_currency"] = "CUP";
            if (!answer.contains("rates"))
                answer["rates"] = Json::array();
            return answer;
        });
}

} // namespace verallo
