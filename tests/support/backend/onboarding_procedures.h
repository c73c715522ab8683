#pragma once

#include <QDateTime>
#include <QString>

namespace verallo {

class TestBackend;

// Registers the procedures a newcomer meets: creating a business (idempotent on its request id), reading and
// setting its location (setting: administrators only) and joining a business with an invitation code.
// Rows live in the tables "businesses", "business_members" and "business_invites".
void installOnboardingProcedures(TestBackend& backend);

// An invitation to join `businessId` as a seller, usable once until `expiresAt`.
void addInvite(TestBackend& backend, const QString& businessId, const QString& code,
               const QDateTime& expiresAt);

} // namespace verallo
