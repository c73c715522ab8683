/*
 * Turns a stored goods receipt into a supplier purchase, as one procedure registered with the test
 * backend. A call has to pass the permission checks, then find the receipt and the supplier, then
 * bring an acceptable amount; only after that are the purchases changed. The receipt keeps the id
 * of its purchase, which is how a later call finds the row to replace.
 */
#include "support/backend/receive_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/supplier_procedures.h"
#include "support/backend/test_backend.h"

#include <QDateTime>

#include <optional>

namespace verallo {

using namespace procedures;

namespace {

Json setReceiptSupplier(const Json& params, const RequestContext& context) {
    // The receipt's own receiver links it: an administrator, or a seller where sellers receive goods.
    requireAdminOrSetting(params, context, "sellers_can_receive");
    TestBackend& backend = context.backend;
    const std::string business = sstr(text(params, "p_business"));
    const Json paidParam = params.value("p_paid_cup", Json());
    // What was paid moves the supplier's debt: the shop's owner says it, not a seller.
    if (!paidParam.is_null())
        requireAdmin(params, context);
    Json* receipt =
        businessRow(backend, QStringLiteral("goods_receipts"), qstr(business), text(params, "p_receipt"));
    if (!receipt)
        throw RpcError::business(QStringLiteral("RECEIPT_NOT_FOUND"));
    const Json* supplier =
        businessRow(backend, QStringLiteral("suppliers"), qstr(business), text(params, "p_supplier"));
    // A supplier marked as deleted can still have a row, but counts as not found.
    if (!supplier || !supplier->value("deleted_at", Json()).is_null())
        throw RpcError::business(QStringLiteral("SUPPLIER_NOT_FOUND"));
    const Decimal total = decimalFromJson((*receipt)["total_cost_cup"]);
    // Without an amount the receipt counts as paid in full, also when an earlier link had stated
    // less.
    Decimal paid = total;
    if (!paidParam.is_null()) {
        std::optional<Decimal> amount;
        try {
            amount = decimalFromJson(paidParam);
        } catch (const std::exception&) {
            // Not a number: refused below.
        }
        // Both ends are allowed: for a total of 500, the amounts 0 and 500 pass while -1 and
        // 500.01 are refused.
        if (!amount || amount->isNegative() || *amount > total)
            throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
        paid = *amount;
    }
    Json& purchases = backend.table(QStringLiteral("supplier_purchases"));
    const Json linked = (*receipt)["supplier_purchase"];
    // The earlier purchase goes before the new one is recorded, or the receipt would count twice.
    // The null test keeps an unlinked receipt from matching a row without an id, and the loop must
    // stop after the erase because the iterator is no longer valid.
    for (auto it = purchases.begin(); it != purchases.end(); ++it)
        if (!linked.is_null() && it->value("id", Json()) == linked) {
            purchases.erase(it);
            break;
        }
    // The purchase is dated by the receipt, not by the moment of the call, so linking again does
    // not move it in time.
    const QString purchase = recordSupplierPurchase(
        backend, qstr(business), qstr((*supplier)["id"].get<std::string>()),
        QDateTime::fromString(qstr((*receipt)["created_at"].get<std::string>()), Qt::ISODateWithMs),
        number(total), number(paid), qstr((*receipt)["items_summary"].get<std::string>()));
    (*receipt)["supplier_purchase"] = sstr(purchase);
    (*receipt)["supplier"] = (*supplier)["name"];
    return nullptr;
}

} // namespace

void installReceiveProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("set_receipt_supplier"),
                              ProcedureParams{{"p_business", "p_receipt", "p_supplier", "p_paid_cup"}},
                              setReceiptSupplier);
}

} // namespace verallo
