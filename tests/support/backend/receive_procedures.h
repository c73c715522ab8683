#pragma once

namespace verallo {

class TestBackend;

// The link of a goods receipt to a supplier:
// - set_receipt_supplier {p_business, p_receipt, p_supplier, p_paid_cup}: records the receipt (kept by
//   receive_goods in "goods_receipts") as a purchase from the supplier, its total being the receipt's cost
//   and p_paid_cup (decimal text; null: all of it) what was paid at once. A receipt links once: linking it
//   again moves the one purchase to the new supplier and amount. RECEIPT_NOT_FOUND, SUPPLIER_NOT_FOUND; a
//   paid amount that is not a number, below 0 or above the total is INVALID_AMOUNT. Members may link their
//   receipts, but only administrators may state a paid amount (ADMIN_REQUIRED, 403).
void installReceiveProcedures(TestBackend& backend);

} // namespace verallo
