#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The procedures the account screens call before anyone is signed in: `invite_info` (the business name of
// an invitation code, or null for an unknown, used or expired code), reading the invitations that
// `addInvite` of onboarding_procedures.h writes.
void installAccountProcedures(TestBackend& backend);

} // namespace verallo
