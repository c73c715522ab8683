/*
 * Reports the stock a business lost in a period, with the cost and the author of each loss. It
 * parses and checks the bounds, scans the inventory movements once, and joins each matching one
 * with its product and its author's profile as they are now. It only reads tables, so it can be
 * called again freely.
 */
#include "support/backend/stock_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

// Converts to UTC after parsing; a text without an offset is read as local time.
QDateTime instant(const Json& params, const char* key) {
    const QDateTime at = QDateTime::fromString(text(params, key), Qt::ISODateWithMs);
    if (!at.isValid())
        throw RpcError::business(QStringLiteral("INVALID_RANGE"));
    return at.toUTC();
}

// Takes the id as JSON, so a movement without "created_by" is compared as null and needs no
// conversion to text.
Json fullName(TestBackend& backend, const Json& userId) {
    for (const Json& profile : backend.table(QStringLiteral("profiles")))
        if (profile.value("id", Json()) == userId)
            return profile.value("full_name", Json(nullptr));
    return nullptr;
}

Json wasteReport(const Json& params, const RequestContext& context) {
    const QDateTime from = instant(params, "p_from");
    const QDateTime to = instant(params, "p_to");
    // Equal bounds are refused too, since the range excludes its end and would be empty.
    if (!(from < to))
        throw RpcError::business(QStringLiteral("INVALID_RANGE"));
    const QString business = text(params, "p_business");
    TestBackend& backend = context.backend;
    std::vector<Json> losses;
    for (const Json& movement : backend.table(QStringLiteral("inventory_movements"))) {
        if (movement.value("business_id", Json()) != sstr(business) ||
            movement.value("movement_type", Json()) != "loss")
            continue;
        const QDateTime at =
            QDateTime::fromString(qstr(movement.value("created_at", std::string())), Qt::ISODateWithMs);
        // A loss made exactly at `from` counts and one made exactly at `to` does not, so
        // consecutive periods never report the same loss twice.
        if (at < from || !(at < to))
            continue;
        // The product may be gone: the loss is still listed, with an empty name, a null unit and a
        // cost of 0.
        const Json* product =
            productRow(backend, business, qstr(movement.value("product_id", std::string())));
        // The sign is dropped to report a positive quantity: a delta of -1.2 at a cost of 2.33
        // gives 2.796, reported as 2.80.
        const Decimal quantity = decimalFromJson(movement.value("quantity_delta", Json(0))).abs();
        const Decimal cost = product ? decimalFromJson(product->value("cost_cup", Json(0))) : Decimal(0);
        losses.push_back(Json{{"name", product ? product->value("name", Json("")) : Json("")},
                              {"quantity", number(quantity)},
                              {"unit", product ? product->value("unit", Json(nullptr)) : Json(nullptr)},
                              {"cost_cup", number((quantity * cost).round(2))},
                              {"reason", movement.value("notes", Json(nullptr))},
                              {"by_name", fullName(backend, movement.value("created_by", Json()))},
                              {"at", movement["created_at"]}});
    }
    // Compares the stored texts, so the order is right only while all movements write their dates
    // in one format. Ties keep the table's order.
    std::stable_sort(losses.begin(), losses.end(), [](const Json& a, const Json& b) {
        return a["at"].get<std::string>() > b["at"].get<std::string>();
    });
    return Json(losses);
}

} // namespace

void installStockProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("waste_report"),
                              ProcedureParams{{"p_business", "p_from", "p_to"}}, wasteReport, Access::Admin);
}

} // namespace verallo
