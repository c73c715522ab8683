/*
 * Keeps a shop's suppliers, what was bought from them and what was paid to them. Purchases and
 * payments are separate tables that are not linked to each other: a payment names only its
 * supplier, and debts are worked out again from both tables on every read. A purchase's stored
 * "paid_cup" therefore stays at what was paid on receipt, and the share covered by later payments
 * exists only in the answers. Deleting marks the supplier's row, which hides it from the
 * procedures while its history remains.
 */
#include "support/backend/supplier_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace verallo {

using namespace procedures;

namespace {

const QString kSuppliers = QStringLiteral("suppliers");
const QString kPurchases = QStringLiteral("supplier_purchases");
const QString kPayments = QStringLiteral("supplier_payments");

constexpr int kMaxPaymentNote = 200;

// Writes UTC with milliseconds, so texts made here have one fixed shape and sort as text in order
// of time.
std::string iso(const QDateTime& time) {
    return sstr(time.toUTC().toString(Qt::ISODateWithMs));
}

// There is no default of 0: a missing field reaches decimalFromJson as null.
Decimal amount(const Json& row, const char* key) {
    return decimalFromJson(row.value(key, Json()));
}

// A supplier that was deleted is not found.
Json* supplierRow(TestBackend& backend, const Json& params, const char* idField) {
    Json* row = businessRow(backend, kSuppliers, text(params, "p_business"), text(params, idField));
    return row && row->value("deleted_at", Json()).is_null() ? row : nullptr;
}

// The reference points into the suppliers' table, so it must not be used after a supplier is
// added.
Json& existingSupplier(TestBackend& backend, const Json& params, const char* idField) {
    Json* supplier = supplierRow(backend, params, idField);
    if (!supplier)
        throw RpcError::business(QStringLiteral("SUPPLIER_NOT_FOUND"));
    return *supplier;
}

// The rows of `table` that belong to `supplier`, in the table's (creation) order.
std::vector<const Json*> rowsOf(TestBackend& backend, const QString& table, const Json& supplier) {
    // The pointers lead into the table itself and hold only until a row is added to or removed
    // from it.
    std::vector<const Json*> rows;
    for (const Json& row : backend.table(table))
        if (row.value("business_id", Json()) == supplier["business_id"] &&
            row.value("supplier_id", Json()) == supplier["id"])
            rows.push_back(&row);
    return rows;
}

// Both callers rely on this order: listEntry takes the last element as the latest purchase, and
// supplierPurchases hands out the credit from the first element on. Purchases with equal dates
// keep their creation order.
std::vector<const Json*> purchasesOldestFirst(TestBackend& backend, const Json& supplier) {
    std::vector<const Json*> purchases = rowsOf(backend, kPurchases, supplier);
    std::stable_sort(purchases.begin(), purchases.end(), [](const Json* a, const Json* b) {
        return a->value("created_at", Json()) < b->value("created_at", Json());
    });
    return purchases;
}

// Sums all the supplier's payments whatever their date, so one made before a purchase counts
// towards it as well.
Decimal paymentsTotal(TestBackend& backend, const Json& supplier) {
    Decimal total = 0;
    for (const Json* payment : rowsOf(backend, kPayments, supplier))
        total += amount(*payment, "amount_cup");
    return total;
}

// Computes the debt as the unpaid parts of the purchases minus all payments. Purchases of 18500
// with 10000 paid and of 7250 with nothing paid leave 8500 + 7250 = 15750; a payment of 4000
// brings "owed_cup" to 11750, while "bought_total_cup" stays 25750.
Json listEntry(TestBackend& backend, const Json& supplier) {
    Decimal bought = 0, unpaid = 0;
    Json last = nullptr;
    for (const Json* purchase : purchasesOldestFirst(backend, supplier)) {
        const Decimal total = amount(*purchase, "total_cost_cup");
        bought += total;
        unpaid += total - amount(*purchase, "paid_cup");
        // Overwritten on each turn, so it ends as the newest date, and stays null for a supplier
        // without purchases.
        last = purchase->value("created_at", Json());
    }
    return Json{{"id", supplier["id"]},
                {"name", supplier["name"]},
                {"phone", supplier.value("phone", Json())},
                {"notes", supplier.value("notes", Json())},
                {"owed_cup", number(unpaid - paymentsTotal(backend, supplier))},
                {"bought_total_cup", number(bought)},
                {"last_purchase_at", last}};
}

Json listSuppliers(const Json& params, const RequestContext& context) {
    // Administrators, and the sellers of a shop that lets them receive goods (they pick the supplier there).
    requireAdminOrSetting(params, context, "sellers_can_receive");
    const std::string business = sstr(text(params, "p_business"));
    std::vector<const Json*> suppliers;
    for (const Json& supplier : context.backend.table(kSuppliers))
        if (supplier.value("business_id", Json()) == business &&
            supplier.value("deleted_at", Json()).is_null())
            suppliers.push_back(&supplier);
    // Lower case makes "arroz" and "Arroz" sort together. The comparison is by character code and
    // not by language, so a name starting with an accented letter or Ñ comes after those starting
    // with z.
    std::stable_sort(suppliers.begin(), suppliers.end(), [](const Json* a, const Json* b) {
        return qstr((*a)["name"].get<std::string>()).toLower() <
               qstr((*b)["name"].get<std::string>()).toLower();
    });
    Json answer = Json::array();
    for (const Json* supplier : suppliers)
        answer.push_back(listEntry(context.backend, *supplier));
    return answer;
}

// Spreads the payments over the purchases in memory; the stored rows are not changed.
Json supplierPurchases(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const Json& supplier = existingSupplier(backend, params, "p_supplier");
    // Payments settle the oldest purchases first; what they leave over stays as credit.
    Decimal credit = paymentsTotal(backend, supplier);
    std::vector<Json> purchases;
    for (const Json* purchase : purchasesOldestFirst(backend, supplier)) {
        const Decimal total = amount(*purchase, "total_cost_cup");
        Decimal paid = amount(*purchase, "paid_cup");
        // Takes what the purchase still lacks, or the remaining credit if that is less. With a
        // credit of 4000, a purchase of 18500 with 10000 paid takes all 4000 and shows 14000 paid,
        // and the next one gets 0. The lower bound of 0 matters for a purchase paid above its
        // total, which would otherwise yield a negative share and increase the credit.
        const Decimal settled = std::max(Decimal(0), std::min(credit, total - paid));
        paid += settled;
        credit -= settled;
        purchases.push_back(Json{{"id", (*purchase)["id"]},
                                 {"created_at", (*purchase)["created_at"]},
                                 {"total_cost_cup", number(total)},
                                 {"paid_cup", number(paid)},
                                 {"items_summary", purchase->value("items_summary", Json(""))}});
    }
    // The credit had to be handed out from the oldest on, so the list is turned around only once
    // that is done.
    std::reverse(purchases.begin(), purchases.end());
    return Json(purchases);
}

Json upsertSupplier(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    // Runs before any row is added, so texts that are refused leave no nameless supplier behind.
    const auto [name, phone, notes] = contactText(params);
    Json* supplier = nullptr;
    if (!params.value("p_id", Json()).is_null()) {
        // A deleted supplier cannot be edited or brought back this way, since it counts as not
        // found.
        supplier = &existingSupplier(backend, params, "p_id");
    } else {
        // The new row starts without name, phone and notes; the assignments below, shared with
        // editing, fill them in.
        backend.table(kSuppliers)
            .push_back(Json{{"id", newId()},
                            {"business_id", sstr(text(params, "p_business"))},
                            {"created_at", nowIso(backend)},
                            {"deleted_at", nullptr}});
        supplier = &backend.table(kSuppliers).back();
    }
    (*supplier)["name"] = sstr(name);
    (*supplier)["phone"] = phone;
    (*supplier)["notes"] = notes;
    return (*supplier)["id"];
}

// Checks the key first, then whether the payment exists, and only then the supplier and the other
// values; the row is added once everything has passed.
Json addSupplierPayment(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const std::string id = sstr(text(params, "p_id"));
    if (id.empty())
        throw RpcError::business(QStringLiteral("IDEMPOTENCY_KEY_REQUIRED"));
    // The payment's id is its key: a repeated call is the same payment.
    for (const Json& payment : backend.table(kPayments))
        if (payment.value("id", Json()) == id)
            return Json{{"payment_id", id}};
    const Json& supplier = existingSupplier(backend, params, "p_supplier");
    std::optional<Decimal> paid;
    try {
        paid = decimalFromJson(params.value("p_amount", Json()));
    } catch (const std::exception&) {
        // Not a number: refused below like an amount of 0.
    }
    // An amount above the debt is accepted and shows up as a negative "owed_cup".
    if (!paid || paid->sign() <= 0)
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    const QString method = text(params, "p_method");
    if (method != QLatin1String("Efectivo") && method != QLatin1String("Transferencia"))
        throw RpcError::business(QStringLiteral("INVALID_METHOD"));
    const Json note = optionalText(params, "p_note", kMaxPaymentNote, "TEXT_TOO_LONG");
    backend.table(kPayments).push_back(Json{{"id", id},
                                            {"business_id", supplier["business_id"]},
                                            {"supplier_id", supplier["id"]},
                                            {"amount_cup", number(*paid)},
                                            {"method", sstr(method)},
                                            {"note", note},
                                            {"created_by", sstr(context.userId)},
                                            {"created_at", nowIso(backend)}});
    return Json{{"payment_id", id}};
}

Json deleteSupplier(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    // Only the date is set. A second deletion gives SUPPLIER_NOT_FOUND, because the marked row is
    // no longer found.
    existingSupplier(backend, params, "p_id")["deleted_at"] = nowIso(backend);
    return nullptr;
}

} // namespace

void installSupplierProcedures(TestBackend& backend) {
    // Registered without Access::Admin because some sellers may call it; listSuppliers makes the
    // finer check itself.
    backend.registerProcedure(QStringLiteral("list_suppliers"), ProcedureParams{{"p_business"}},
                              listSuppliers);
    backend.registerProcedure(QStringLiteral("upsert_supplier"),
                              ProcedureParams{{"p_business", "p_id", "p_name", "p_phone", "p_notes"}},
                              upsertSupplier, Access::Admin);
    backend.registerProcedure(QStringLiteral("supplier_purchases"),
                              ProcedureParams{{"p_business", "p_supplier"}}, supplierPurchases,
                              Access::Admin);
    backend.registerProcedure(
        QStringLiteral("add_supplier_payment"),
        ProcedureParams{{"p_business", "p_id", "p_supplier", "p_amount", "p_method", "p_note"}},
        addSupplierPayment, Access::Admin);
    backend.registerProcedure(QStringLiteral("delete_supplier"), ProcedureParams{{"p_business", "p_id"}},
                              deleteSupplier, Access::Admin);
}

// Appends the row as given: it checks neither that the supplier exists nor that `paid` stays
// within `total`. Purchases may be added in any order, since readers sort them by date.
QString recordSupplierPurchase(TestBackend& backend, const QString& businessId, const QString& supplierId,
                               const QDateTime& at, const Json& total, const Json& paid,
                               const QString& itemsSummary) {
    const std::string id = newId();
    backend.table(kPurchases)
        .push_back(Json{{"id", id},
                        {"business_id", sstr(businessId)},
                        {"supplier_id", sstr(supplierId)},
                        {"created_at", iso(at)},
                        {"total_cost_cup", total},
                        {"paid_cup", paid},
                        {"items_summary", sstr(itemsSummary)}});
    return qstr(id);
}

void seedDemoSuppliers(TestBackend& backend, const DemoShop& shop) {
    const std::string business = sstr(shop.businessId);
    // Taken once from the backend's clock, so all the demo dates are relative to the same instant
    // and follow a clock set by a test.
    const QDateTime now = backend.clock().now().toUTC();
    const auto supplier = [&](const char* name, Json phone, Json notes) {
        const std::string id = newId();
        backend.table(kSuppliers)
            .push_back(Json{{"id", id},
                            {"business_id", business},
                            {"name", name},
                            {"phone", std::move(phone)},
                            {"notes", std::move(notes)},
                            {"created_at", iso(now.addDays(-60))},
                            {"deleted_at", nullptr}});
        return qstr(id);
    };
    // Writes the row directly, without the checks of add_supplier_payment.
    const auto payment = [&](const QString& supplierId, int paid, const char* method, qint64 daysAgo) {
        backend.table(kPayments).push_back(Json{{"id", newId()},
                                                {"business_id", business},
                                                {"supplier_id", sstr(supplierId)},
                                                {"amount_cup", paid},
                                                {"method", method},
                                                {"note", nullptr},
                                                {"created_by", sstr(shop.userId)},
                                                {"created_at", iso(now.addDays(-daysAgo))}});
    };
    const QString mayorista = supplier("Distribuidora Habana", "+53 7 866 1234", "Entrega martes y viernes");
    const QString panaderia = supplier("Panadería Ñico", "5 234 8899", nullptr);
    supplier("Granja Los Álamos", nullptr, nullptr);
    const QString refrescos = supplier("Refrescos del Caribe", "+53 5 410 2020", nullptr);

    // The payment made 12 days ago falls between the two purchases and covers part of the older
    // one, which still lacks 4500; with the newer 7250 the supplier is owed 11750.
    recordSupplierPurchase(backend, shop.businessId, mayorista, now.addDays(-20), 18500, 10000,
                           QStringLiteral("Arroz, Frijoles negros, Aceite vegetal 1 L"));
    payment(mayorista, 4000, "Transferencia", 12);
    recordSupplierPurchase(backend, shop.businessId, mayorista, now.addDays(-3), 7250, 0,
                           QStringLiteral("Detergente en polvo 500 g"));
    // Paid in full on receipt, so nothing is owed without any payment row.
    recordSupplierPurchase(backend, shop.businessId, panaderia, now.addDays(-1), 2400, 2400,
                           QStringLiteral("Pan de molde"));
    recordSupplierPurchase(backend, shop.businessId, refrescos, now.addDays(-9), 8640, 4000,
                           QStringLiteral("Refresco de cola 355 ml, Agua mineral 1.5 L"));
    // The purchase lacked 8640 - 4000 = 4640, so paying 5000 leaves "owed_cup" at -360.
    payment(refrescos, 5000, "Efectivo", 2);
}

} // namespace verallo
