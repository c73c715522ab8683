#pragma once

namespace verallo {

class TestBackend;

// The maker's web service as far as the application uses it: POST "/v1/exchange-rate/refresh" with a valid
// bearer token gives every business of that user whose dollar rate is automatic a fresh dollar rate (through
// `replaceRate`) at the market value, the first "USD" row of the table "market_rates" (400 without one), and
// answers 200 {"refreshed": count}; 401 without a valid token.
void installRateService(TestBackend& backend);

} // namespace verallo
