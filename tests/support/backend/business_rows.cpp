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

} // namespace verallo
