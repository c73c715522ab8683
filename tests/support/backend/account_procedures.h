#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The procedures the account screens call before anyone is signed in: `invite_info` (the business name of
// an invitation code, or null for an unknown, used or expired code), reading the table "invites"
// ({"code", "business_id", "expires_at" (ISO, optional), "used_by" (optional)}).
void installAccountProcedures(TestBackend& backend);

// Adds an invitation to `businessId` that expires a week after the backend clock's now.
void addInvite(TestBackend& backend, const QString& code, const QString& businessId);

} // namespace verallo
