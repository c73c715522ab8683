#pragma once

namespace verallo {

class TestBackend;

// restock_suggestions {p_business}, for administrators only (ADMIN_REQUIRED for sellers, NOT_A_MEMBER for
// anybody else): the active products of the business whose stock is at or below their minimum (a minimum
// above 0), by name, each as {"product_id", "name", "unit", "stock", "days_left", "suggested_qty"}, where the
// suggested quantity brings the stock up to twice the minimum and the days left are how long the stock lasts
// at the pace of the last 30 days' sales (null when it did not sell then).
void installRestockProcedures(TestBackend& backend);

} // namespace verallo
