#pragma once

namespace verallo {

class TestBackend;

// Physical stock counts on the server (administrators only: ADMIN_REQUIRED for a seller, NOT_A_MEMBER for an
// outsider, both 403):
// - apply_stock_count {p_business, p_id, p_items, p_note}: sets each listed product's stock to its "counted"
//   (a plain decimal text of 0 or more; INVALID_QUANTITY otherwise, PRODUCT_NOT_FOUND for a product of no
//   business of the caller) through a "count" movement, records the count in "stock_counts" and answers
//   {"adjusted": products whose stock changed}. One id applies once: a repeat answers the first answer and
//   changes nothing. An empty list is EMPTY_COUNT. Everything is checked before anything is written.
// - stock_count_history {p_business}: the business's counts, newest first, each with "created_at",
//   "adjusted", "shortage_cost_cup", "surplus_cost_cup" (valued at the products' "cost_cup"), "by_name" (the
//   member's profile name, null without one), "note" and "items" [{name, expected, counted, diff}].
void installStockCountProcedures(TestBackend& backend);

} // namespace verallo
