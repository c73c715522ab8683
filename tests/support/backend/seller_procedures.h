#pragma once

namespace verallo {

class TestBackend;

// "sales_by_seller" {p_business, p_from, p_to}: per member who sold in [p_from, p_to), by revenue, as the
// reports count the sales (completed, less what was returned): "seller_id", "seller_name" (the profile's
// "full_name", null without one), "sales_count", "units", "revenue_cup", "last_sale_at" and, for
// administrators only, "gross_profit_cup" (null when a line's cost is not known). A member who is not an
// administrator gets their own row alone: the other sellers' figures are not theirs to read. NOT_A_MEMBER
// for outsiders, INVALID_PERIOD for bounds that do not read or run backwards.
void installSellerProcedures(TestBackend& backend);

} // namespace verallo
