#pragma once

namespace verallo {

class TestBackend;

// The procedures of a business's first settings and of the member's profile:
// set_payment_settings (methods, base currency, dollar rate mode; kept in the business's "settings", which
// business_rates answers), set_business_profile (the business category) and set_user_profile (birthday and
// notice choices, kept in the account's metadata). The business ones are for administrators only
// (ADMIN_REQUIRED); unknown values are refused (INVALID_METHODS, INVALID_CATEGORY, INVALID_BIRTHDAY).
void installSetupProcedures(TestBackend& backend);

} // namespace verallo
