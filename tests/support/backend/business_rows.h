#pragma once

#include "core/json/json.h"

#include <QString>

namespace verallo {

class TestBackend;
struct RequestContext;

// Makes `userId` the one active member of one business, as `role`, with the business `settings`: the only
// rows of "businesses" and "business_members" afterwards. The business is old enough to start in full mode.
void seedMembership(TestBackend& backend, const QString& businessId, const QString& userId, const char* role,
                    Json settings = Json::object());

// The row of "businesses" named by the procedure parameter "p_business" when the caller is an active admin
// member of it; raises NOT_A_MEMBER (403) for anybody outside it and ADMIN_REQUIRED (403) for its sellers.
Json& administeredBusiness(const Json& params, const RequestContext& context);

} // namespace verallo
