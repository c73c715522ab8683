#pragma once

namespace verallo {

class TestBackend;

// "ipv_report" {p_business, p_from, p_to}, the daily point-of-sale report of [p_from, p_to), for the
// business's administrators (its costs are theirs): one row per product that is active or had stock moves
// in the window, by name: "name", "unit", "price_cup", "cost_cup", the stock before the window
// ("initial_qty") and after it ("final_qty") from "inventory_movements" and the product's stock now, what
// came in ("entries_qty": entries and initial stock), went out sold ("sales_qty": the units of the completed
// sales, less what was returned), was adjusted ("adjust_qty", signed) and written off ("waste_qty"),
// and the amounts "revenue_cup" (the completed sales' lines in the window, less what was returned),
// "sales_cost_cup" (their units at the product's cost), "waste_cost_cup" and "final_cost_cup". Numbers as
// JSON numbers; a product without a cost counts it as 0. INVALID_PERIOD for bounds that do not read or run
// backwards.
void installIpvProcedures(TestBackend& backend);

} // namespace verallo
