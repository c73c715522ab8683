#pragma once

namespace verallo {

class TestBackend;

// The procedures of a shop's rates, for its administrators only (ADMIN_REQUIRED for sellers, NOT_A_MEMBER
// for anybody else):
// - set_business_rate {p_business, p_currency, p_value}: a rate written by hand ("USD" or "EUR", never the
//   base currency: INVALID_CURRENCY; a value above 0: INVALID_EXCHANGE_RATE) becomes the current rate of that
//   currency, mode and source "manual", fetched now; answers {"rate_id"};
// - set_eur_rate_mode {p_business, p_mode}: "auto" or "manual" (INVALID_RATE_MODE otherwise), kept in the
//   business's "settings"; switching to "auto" takes the market's euro value (the "EUR" row of the table
//   "market_rates") at once when the market has one.
void installPaymentProcedures(TestBackend& backend);

} // namespace verallo
