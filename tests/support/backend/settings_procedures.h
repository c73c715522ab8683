#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The procedures of the settings, the account and the shop's profile, with the server's rules:
// - send_feedback: a comment of a kind ("idea", "error", "otro") and up to 2,000 characters, at most five an
//   hour per user (RATE_LIMITED);
// - delete_my_account: with the account's password (PASSWORD_REQUIRED, INVALID_PASSWORD) or a Google id token
//   of the same account (REAUTH_REQUIRED); the account goes with its memberships, and a business left without
//   an administrator is closed;
// - close_business: the administrator's, with the business's name exactly as it is, once trimmed
//   (NAME_MISMATCH); the business closes for every member at once;
// - rename_info and rename_business: two renames in any 30 days (RENAME_LIMIT), a name of 2 to 60
//   characters (INVALID_NAME), answering how many remain;
// - set_business_timezone (an IANA zone, INVALID_TIMEZONE), set_business_brand (the six keys of the brand
// with
//   their types, INVALID_BRAND) and set_product_featured.
void installSettingsProcedures(TestBackend& backend);

// The demo shop's brand (an accent, a phrase and a promotion) and two featured products.
void seedDemoBrand(TestBackend& backend, const QString& businessId);

} // namespace verallo
