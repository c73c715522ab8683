/*
 * Works out each product's stock and money for a period by going backwards from the stock it has
 * now. ipvReport first sums the inventory movements and then the lines of completed sales into one
 * ProductDay per product, keeping what falls inside the period apart from what comes later. Only
 * then does it build the rows, taking the later changes off the current stock to get the closing
 * quantity and the inner ones off that to get the opening one.
 */
#include "support/backend/ipv_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

// Sums for one product. `after` and `within` are signed stock changes, while `sold` and `waste`
// count units gone as positive numbers. `within` equals entries + adjusted - waste - sold, which
// makes the opening quantity and the columns of a row add up to the closing one.
struct ProductDay {
    Decimal after; // stock moves at or after the end of the window
    Decimal within;
    Decimal entries, sold, adjusted, waste;
    Decimal revenue;
    // Set by a movement or sale in the window even when the quantities cancel out, so an inactive
    // product still gets its row.
    bool moved = false;
};

Json ipvReport(const Json& params, const RequestContext& context) {
    const QString business = text(params, "p_business");
    const auto [from, to] = periodParams(params);
    TestBackend& backend = context.backend;
    std::map<std::string, ProductDay> days;
    for (const Json& movement : backend.table(QStringLiteral("inventory_movements"))) {
        if (movement.value("business_id", Json()) != sstr(business) ||
            !movement.value("product_id", Json()).is_string())
            continue;
        const QDateTime when = instantOf(movement.value("created_at", Json()));
        // What happened before the window is already part of the opening stock, which is derived
        // backwards, so it is not needed.
        if (!when.isValid() || when < from)
            continue;
        // What was sold is counted from the sales themselves, below.
        const std::string type = movement.value("movement_type", std::string());
        if (type == "sale" || type == "sale_cancel" || type == "return")
            continue;
        ProductDay& day = days[movement["product_id"].get<std::string>()];
        const Decimal delta = amountAt(movement, "quantity_delta");
        // The end is exclusive: a movement exactly at `to` counts as later.
        if (!(when < to)) {
            day.after += delta;
            continue;
        }
        day.moved = true;
        day.within += delta;
        // A loss has its sign turned, so a delta of -3 adds 3 to the waste. Types not named here
        // count as adjustments and keep their sign.
        if (type == "entry" || type == "initial")
            day.entries += delta;
        else if (type == "loss")
            day.waste -= delta;
        else
            day.adjusted += delta;
    }
    // Groups the lines once, so that each sale need not search the whole table. The pointers lead
    // into "sale_items", which must not change while they are in use.
    std::map<std::string, std::vector<const Json*>> itemsBySale;
    for (const Json& item : backend.table(QStringLiteral("sale_items")))
        itemsBySale[item.value("sale_id", std::string())].push_back(&item);
    for (const Json& sale : backend.table(QStringLiteral("sales"))) {
        if (sale.value("business_id", Json()) != sstr(business) ||
            sale.value("status", Json()) != "completed")
            continue;
        const QDateTime soldAt = instantOf(sale.value("sold_at", Json()));
        if (!soldAt.isValid() || soldAt < from)
            continue;
        const bool within = soldAt < to;
        for (const Json* item : itemsBySale[sale.value("id", std::string())]) {
            if (!item->value("product_id", Json()).is_string())
                continue;
            const Decimal quantity = amountAt(*item, "quantity");
            // Returned units count against the sale they belong to, whenever they came back: 5
            // sold and 2 returned leave 3.
            const Decimal kept = quantity - amountAt(*item, "returned_quantity");
            ProductDay& day = days[(*item)["product_id"].get<std::string>()];
            if (!within) {
                day.after -= kept;
                continue;
            }
            day.moved = true;
            day.within -= kept;
            day.sold += kept;
            // The line's total is shared out over the units kept: 100 for 3 units with 1 returned
            // gives 100 * 2 / 3 = 66.67. A line with quantity 0 would divide by zero and adds no
            // revenue.
            if (!quantity.isZero())
                day.revenue += (amountAt(*item, "line_total_cup") * kept / quantity).round(2);
        }
    }
    std::vector<Json> rows;
    for (const Json& product : backend.table(QStringLiteral("products"))) {
        if (product.value("business_id", Json()) != sstr(business))
            continue;
        // A product without moves gets a ProductDay of zeros here, so its opening and closing
        // quantities both equal the current stock.
        const ProductDay& day = days[product.value("id", std::string())];
        if (!product.value("is_active", true) && !day.moved)
            continue;
        const Decimal cost = amountAt(product, "cost_cup");
        // With 20 in stock now, +5 after the window and -3 within it, the closing quantity is 15
        // and the opening one 18.
        const Decimal finalQty = amountAt(product, "stock_quantity") - day.after;
        rows.push_back(Json{{"name", product.value("name", Json(""))},
                            {"unit", product.value("unit", Json())},
                            {"price_cup", number(amountAt(product, "price_cup"))},
                            {"cost_cup", number(cost)},
                            {"initial_qty", number(finalQty - day.within)},
                            {"entries_qty", number(day.entries)},
                            {"sales_qty", number(day.sold)},
                            {"adjust_qty", number(day.adjusted)},
                            {"waste_qty", number(day.waste)},
                            {"final_qty", number(finalQty)},
                            {"revenue_cup", number(day.revenue)},
                            {"sales_cost_cup", number((day.sold * cost).round(2))},
                            {"waste_cost_cup", number((day.waste * cost).round(2))},
                            {"final_cost_cup", number((finalQty * cost).round(2))}});
    }
    // Compares bytes, so capitals come before small letters; products of the same name keep their
    // table order.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    return Json(rows);
}

} // namespace

void installIpvProcedures(TestBackend& backend) {
    // The administrator check is asked for here; ipvReport makes none itself.
    backend.registerProcedure(QStringLiteral("ipv_report"), ProcedureParams{{"p_business", "p_from", "p_to"}},
                              ipvReport, Access::Admin);
}

} // namespace verallo
