#pragma once

namespace verallo {

class TestBackend;

// The products feature's procedures over the backend's in-memory tables (call after seeding the shop):
// update_product (only whitelisted columns, each checked as the form checks it: INVALID_PRICE,
// INVALID_QUANTITY, NAME_REQUIRED; BELOW_COST unless confirmed), set_product_fx (INVALID_CURRENCY,
// INVALID_PRICE), admin_product_costs, product_fx_list, product_cost_history, set_cost_method,
// create_category (23505 on a duplicate name in the business), set_price_tiers (INVALID_PRICE_TIERS,
// BELOW_COST unless confirmed): all of these for administrators only (NOT_A_MEMBER for outsiders,
// ADMIN_REQUIRED for sellers, both 403); get_price_tiers for every member. Every existing product gets a
// cost and an "initial" row in "inventory_movements", so the movement list and the costs have something to
// show. Each takes exactly its parameters (404 "PGRST202" otherwise).
//
// Tables used: "products" (its "cost_cup" and "price_tiers" columns), "business_members", "businesses"
// ("settings"), "categories", "inventory_movements", "product_fx", "product_cost_history".
void installProductProcedures(TestBackend& backend);

// Gives the first `productCount` products (after installProductProcedures) six purchases over the last seven
// months, at costs around their creation cost, some from suppliers: a cost history to look at.
void seedDemoPurchases(TestBackend& backend, int productCount);

} // namespace verallo
