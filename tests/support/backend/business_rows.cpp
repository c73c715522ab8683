/*
 * Seeds a business with its single member, and finds the business row that an administrator's
 * procedure may work on, checking the caller's role before it searches.
 */
#include "support/backend/business_rows.h"

#include "support/backend/test_backend.h"

namespace verallo {

// Both tables are replaced, not added to, so rows seeded earlier are lost; call it before adding
// further businesses or members.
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

// Returns the stored row itself, so edits through it change the backend; do not keep the reference
// while businesses are added.
Json& administeredBusiness(const Json& params, const RequestContext& context) {
    // A value that is not text goes to the role check as an empty id.
    const Json business = params.value("p_business", Json());
    context.backend.requireRole(business.is_string() ? qstr(business.get<std::string>()) : QString(),
                                context.userId, Access::Admin);
    for (Json& row : context.backend.table(QStringLiteral("businesses")))
        if (row.value("id", Json()) == business)
            return row;
    // Reached when the membership exists but its business has no row.
    throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
}

} // namespace verallo
