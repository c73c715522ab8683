#pragma once

#include "core/json/json.h"

#include <QString>

namespace verallo {

class TestBackend;

// Makes `userId` the one active member of one business, as `role`, with the business `settings`: the only
// rows of "businesses" and "business_members" afterwards. The business is old enough to start in full mode.
void seedMembership(TestBackend& backend, const QString& businessId, const QString& userId, const char* role,
                    Json settings = Json::object());

} // namespace verallo
