#pragma once

namespace verallo {

class TestBackend;

// The procedures the application root and its first-run steps call: `business_location {p_business}`
// (province and municipality of a business the caller belongs to), `redeem_invite {p_code, p_name}` (joins
// the caller to the invitation's business as a seller, "INVITE_INVALID" for an unknown, used or expired
// code) and `business_rates {p_business}` (the payment configuration kept in the business's settings).
void installRootProcedures(TestBackend& backend);

} // namespace verallo
