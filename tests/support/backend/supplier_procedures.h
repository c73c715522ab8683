#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

namespace verallo {

class TestBackend;
struct DemoShop;

// The shop's suppliers on the server:
// - list_suppliers {p_business}: the suppliers not removed, by name, each with "owed_cup" (what the purchases
//   left unpaid minus the payments since; below 0 when paid in advance), "bought_total_cup" and
//   "last_purchase_at". Administrators always; a seller only while the business's setting
//   "sellers_can_receive" is on (ADMIN_REQUIRED otherwise);
// - upsert_supplier {p_business, p_id, p_name, p_phone, p_notes}: creates (p_id null) or edits a supplier and
//   answers its id as a text; a trimmed name of 2 to 80 characters (INVALID_NAME), a phone of at most 40 and
//   notes of at most 500 (TEXT_TOO_LONG); an unknown id is SUPPLIER_NOT_FOUND;
// - supplier_purchases {p_business, p_supplier}: the supplier's purchases, newest first, whose "paid_cup"
//   counts what was paid on receipt and the payments, which settle the oldest purchases first;
// - add_supplier_payment {p_business, p_id, p_supplier, p_amount, p_method, p_note}: records a payment whose
//   id is p_id, once: a second call with the same id changes nothing and answers the first answer. An amount
//   above 0 (INVALID_AMOUNT), method "Efectivo" or "Transferencia" (INVALID_METHOD), a note of at most 200;
// - delete_supplier {p_business, p_id}: the supplier leaves the list; its purchases and payments stay.
// All but list_suppliers are for administrators only: a seller gets ADMIN_REQUIRED (403), anybody outside
// the business NOT_A_MEMBER (403). Tables: "suppliers", "supplier_purchases", "supplier_payments".
void installSupplierProcedures(TestBackend& backend);

// A purchase from a supplier, as the receipt of goods that names it leaves it: `paid` of `total` paid on
// receipt. Gives the purchase's id.
QString recordSupplierPurchase(TestBackend& backend, const QString& businessId, const QString& supplierId,
                               const QDateTime& at, const Json& total, const Json& paid,
                               const QString& itemsSummary);

// Gives the demo shop four suppliers: one owed from two purchases and a payment, one paid up, one with no
// purchase yet, and one with a payment made in advance. Call after seedDemoShop.
void seedDemoSuppliers(TestBackend& backend, const DemoShop& shop);

} // namespace verallo
