#pragma once

namespace verallo {

class TestBackend;

// waste_report {p_business, p_from, p_to}, for administrators only (ADMIN_REQUIRED for sellers, NOT_A_MEMBER
// for anybody else): the business's "loss" movements made in [p_from, p_to) (ISO 8601 instants), newest
// first, each as {"name", "quantity", "unit", "cost_cup", "reason", "by_name", "at"}: the quantity lost as a
// positive number, its cost at the product's current cost rounded to cents, the movement's notes as the
// reason and the author's full name. Bounds that do not read as instants, or out of order, give
// INVALID_RANGE.
void installStockProcedures(TestBackend& backend);

} // namespace verallo
