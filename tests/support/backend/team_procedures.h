#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The team's procedures, administrators of the business only: "create_invite" (an invitation code of twelve
// letters and digits, for 1 to 30 days, at most 20 open at a time per business), "risk_alerts" (the
// business's rows of the table "risk_alerts", which the server's own checks fill), "set_member_active" (not
// on oneself: CANNOT_CHANGE_SELF), "set_member_name" (the profile's full name, 1 to 60 characters),
// "set_sellers_can_receive" and "set_share_products" (settings of the business). Invitations are read and
// redeemed by the account and onboarding procedures.
void installTeamProcedures(TestBackend& backend);

// A risk alert of `businessId` as the server's checks leave it.
void addRiskAlert(TestBackend& backend, const QString& businessId, const char* kind, const char* severity,
                  const QString& name, const QString& title, const QString& detail);

} // namespace verallo
