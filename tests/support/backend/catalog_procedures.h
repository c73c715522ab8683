#pragma once

namespace verallo {

class TestBackend;

// The online catalogue's procedures over the backend's "products" table (call after seeding the shop):
// set_product_discount (admins only) with exactly p_business, p_product, p_kind, p_value, p_ends_on and the
// optional p_confirm_below_cost. A null kind removes the discount. It refuses a kind other than "percent" or
// "price", a percentage outside 0.01..99.99 or a promotional price that is negative or not below the price
// with INVALID_DISCOUNT; a last day that is not a "yyyy-MM-dd" date or lies before the server's day with
// INVALID_DATE; a product outside the business with PRODUCT_NOT_FOUND; and a catalogue price below the
// product's cost with BELOW_COST unless confirmed.
void installCatalogProcedures(TestBackend& backend);

} // namespace verallo
