#include "support/backend/root_procedures.h"

#include "support/backend/test_backend.h"

#include <QDateTime>

namespace verallo {

namespace {

QString textAt(const Json& row, const char* key) {
    auto it = row.find(key);
    return it != row.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

QString normalized(const QString& code) {
    QString out;
    for (const QChar c : code)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

// The business row `params` names when the caller is an active member of it; raises otherwise, as the
// server's row security does.
Json& memberBusiness(const Json& params, const RequestContext& context) {
    const QString business = params.is_object() ? textAt(params, "p_business") : QString();
    bool member = false;
    for (const Json& row : context.backend.table(QStringLiteral("business_members")))
        if (textAt(row, "business_id") == business && textAt(row, "user_id") == context.userId &&
            row.value("is_active", Json(false)) == Json(true))
            member = true;
    if (!member)
        throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
    for (Json& row : context.backend.table(QStringLiteral("businesses")))
        if (textAt(row, "id") == business)
            return row;
    throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
}

} // namespace

void installRootProcedures(TestBackend& backend) {
    backend.registerProcedure(
        QStringLiteral("business_location"), [](const Json& params, const RequestContext& context) -> Json {
            const Json& business = memberBusiness(params, context);
            return Json{{"province", business.value("province", Json(nullptr))},
                        {"municipality", business.value("municipality", Json(nullptr))}};
        });

    backend.registerProcedure(
        QStringLiteral("business_rates"), [](const Json& params, const RequestContext& context) -> Json {
            const Json& business = memberBusiness(params, context);
            const Json settings = business.value("settings", Json::object());
            Json answer = settings.is_object() ? settings.value("payments", Json::object()) : Json::object();
            if (!answer.is_object())
                answer = Json::object();
            if (!answer.contains("base_currency"))
                answer["base_currency"] = "CUP";
            if (!answer.contains("rates"))
                answer["rates"] = Json::array();
            return answer;
        });

    backend.registerProcedure(
        QStringLiteral("redeem_invite"), [](const Json& params, const RequestContext& context) -> Json {
            const QString code = normalized(params.is_object() ? textAt(params, "p_code") : QString());
            const QDateTime now = context.backend.clock().now();
            for (Json& invite : context.backend.table(QStringLiteral("invites"))) {
                if (normalized(textAt(invite, "code")) != code || !textAt(invite, "used_by").isEmpty())
                    continue;
                const QString expires = textAt(invite, "expires_at");
                if (!expires.isEmpty() && QDateTime::fromString(expires, Qt::ISODateWithMs) <= now)
                    break;
                const QString business = textAt(invite, "business_id");
                invite["used_by"] = sstr(context.userId);
                Json& members = context.backend.table(QStringLiteral("business_members"));
                if (!members.is_array())
                    members = Json::array();
                members.push_back(Json{{"business_id", sstr(business)},
                                       {"user_id", sstr(context.userId)},
                                       {"role", "seller"},
                                       {"is_active", true},
                                       {"display_name", params.value("p_name", Json(nullptr))},
                                       {"created_at", sstr(now.toString(Qt::ISODateWithMs))}});
                return Json{{"business_id", sstr(business)}};
            }
            throw RpcError::business(QStringLiteral("INVITE_INVALID"));
        });
}

} // namespace verallo
