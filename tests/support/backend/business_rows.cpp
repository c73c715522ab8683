#include "support/backend/business_rows.h"

#include "support/backend/test_backend.h"

namespace verallo {

void seedMembership(TestBackend& backend, const QString& businessId, const QString& userId, const char* role,
                    Json settings) {
    const std::string created = "2025-01-01T10:00:00Z";
    backend.setTable(QStringLiteral("businesses"), Json::array({Json{{"id", sstr(businessId)},
                                                                     {"name", "Bodega El Sol"},
                                                                     {"timezone", "America/Havana"},
                                                                     {"tz_rules", Json::array()},
                                                                     {"created_at", created},
                                                                     {"settings", std::move(settings)}}}));
    backend.setTable(QStringLiteral("business_members"), Json::array({Json{{"business_id", sstr(businessId)},
                                                                           {"user_id", sstr(userId)},
                                                                           {"role", role},
                                                                           {"is_active", true},
                                                                           {"created_at", created}}}));
}

Json& administeredBusiness(const Json& params, const RequestContext& context) {
    const Json business = params.value("p_business", Json());
    const Json* member = nullptr;
    for (const Json& row : context.backend.table(QStringLiteral("business_members")))
        if (business.is_string() && row.value("business_id", Json()) == business &&
            row.value("user_id", Json()) == sstr(context.userId) &&
            row.value("is_active", true) == Json(true))
            member = &row;
    if (!member)
        throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
    if (member->value("role", Json()) != Json("admin"))
        throw RpcError::business(QStringLiteral("ADMIN_REQUIRED"), 403);
    for (Json& row : context.backend.table(QStringLiteral("businesses")))
        if (row.value("id", Json()) == business)
            return row;
    throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
}

} // namespace verallo
