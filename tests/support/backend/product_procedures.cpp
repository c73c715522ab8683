/*
 * Answers the product procedures (edits, currencies, costs, categories, price tiers) from the
 * backend's JSON tables. installProductProcedures first gives the existing products a cost, an
 * opening movement and a history entry, then registers the handlers by name. A handler that
 * changes a product finds it by id and shop, gathers the checked values in local JSON and writes
 * the table last, so a refusal leaves the stored row as it was. The cost history is worked out on
 * reading from the "product_cost_history" rows, to which seedDemoPurchases adds; that one starts
 * from the products' costs and so belongs after the installation.
 */
#include "support/backend/product_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <set>
#include <vector>

namespace verallo {

namespace {

std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string text(const Json& params, const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string nowIso(const TestBackend& backend) {
    return sstr(backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
}

Json number(const Decimal& value) {
    return Json::parse(value.toStdString());
}

// Turns a failed conversion into the business error INVALID_NUMBER. Null is no failure: it reads
// as 0, so callers for whom null means something else test for it first.
Decimal decimalOf(const Json& value) {
    try {
        return decimalFromJson(value);
    } catch (const std::exception&) {
        throw RpcError::business(QStringLiteral("INVALID_NUMBER"));
    }
}

// Gives the stored row and not a copy, so callers that assign to it change the table. An id that
// exists in another shop is refused like an unknown one.
Json& requireProduct(TestBackend& backend, const Json& params, const char* key) {
    const std::string business = text(params, "p_business");
    const std::string id = text(params, key);
    for (Json& row : backend.table(QStringLiteral("products")))
        if (row.value("id", Json()) == id && row.value("business_id", Json()) == business)
            return row;
    throw RpcError::business(QStringLiteral("PRODUCT_NOT_FOUND"), 404);
}

// A product with no cost, or a null one, costs 0, so no price of 0 or more counts as below its
// cost.
Decimal costOf(const Json& product) {
    return decimalOf(product.value("cost_cup", Json(0)));
}

// The columns a product update may write; anything else is refused as a whole.
const std::set<std::string>& updatableColumns() {
    // The stock and the price tiers are not among them: "stock_quantity" or "price_tiers" in an
    // update is refused with INVALID_FIELDS. A new editable column must be added here, and to
    // checkedField when its values have limits.
    static const std::set<std::string> columns{
        "name",      "sku",       "unit",      "allows_fraction", "price_cup",       "cost_cup",
        "min_stock", "pack_size", "is_active", "category_id",     "show_in_catalog", "image_url"};
    return columns;
}

// The checks the product form makes, made again: prices and costs of 0 or more in cents (INVALID_PRICE);
// a minimum stock of 0 or more and a pack size above 0, with at most 3 decimals (INVALID_QUANTITY); a name.
Json checkedField(const std::string& column, const Json& value) {
    // Reads `value` as a decimal, or refuses it with the code of the column being checked, so that
    // prices and quantities share the parsing but not the error.
    const auto amount = [&value](const char* code) {
        std::optional<Decimal> parsed;
        try {
            // Null reads as 0 there; here it is no number at all.
            if (!value.is_null())
                parsed = decimalFromJson(value);
        } catch (const std::exception&) {
            // Not a number: refused below.
        }
        if (!parsed)
            throw RpcError::business(QLatin1String(code));
        return *parsed;
    };
    // A null cost, minimum stock or pack size is stored as null with no further check. A null
    // "price_cup" goes on to `amount`, which refuses it, because a product must keep a price.
    if (value.is_null() && column != "price_cup")
        return value;
    if (column == "price_cup" || column == "cost_cup") {
        const Decimal price = amount("INVALID_PRICE");
        // Compared with its own rounding, 12.50 passes and 12.345 is refused; nothing is rounded
        // silently. Zero is a valid price.
        if (price.isNegative() || price.round(2) != price)
            throw RpcError::business(QStringLiteral("INVALID_PRICE"));
        return number(price);
    }
    if (column == "min_stock" || column == "pack_size") {
        const Decimal quantity = amount("INVALID_QUANTITY");
        // Zero is allowed as a minimum stock but not as a pack size.
        if (quantity.isNegative() || (column == "pack_size" && quantity.isZero()) ||
            quantity.round(3) != quantity)
            throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
        return number(quantity);
    }
    // The trimming serves the test alone: a name that passes is stored with the spaces it came
    // with.
    if (column == "name" && (!value.is_string() || qstr(value.get<std::string>()).trimmed().isEmpty()))
        throw RpcError::business(QStringLiteral("NAME_REQUIRED"));
    // The remaining columns, such as "sku" or "is_active", are stored as they were sent.
    return value;
}

Json updateProduct(const Json& params, const RequestContext& context) {
    Json& product = requireProduct(context.backend, params, "p_product");
    const Json fields = params.value("p_fields", Json::object());
    if (!fields.is_object())
        throw RpcError::business(QStringLiteral("INVALID_FIELDS"));
    // The fields are applied to a copy. If the third of four is refused, or the price check below
    // fails, the two already applied never reach the table.
    Json updated = product;
    for (const auto& [key, value] : fields.items()) {
        if (!updatableColumns().count(key))
            throw RpcError::business(QStringLiteral("INVALID_FIELDS"));
        updated[key] = checkedField(key, value);
    }
    // Only a change of price or cost is checked: a product already below cost can still get its photo.
    const bool pricing = fields.contains("price_cup") || fields.contains("cost_cup");
    // The comparison uses the merged row, so a change of either side is checked against the stored
    // other one. With a price of 100 and a cost of 70, a new price of 60 or a new cost of 120
    // needs the confirmation; a price equal to the cost does not.
    if (pricing && decimalOf(updated.value("price_cup", Json(0))) < costOf(updated) &&
        !params.value("p_confirm_below_cost", false))
        throw RpcError::business(QStringLiteral("BELOW_COST"));
    updated["updated_at"] = nowIso(context.backend);
    // `product` refers to the stored row, so this assignment is the write, made in one step after
    // every check.
    product = updated;
    return Json{{"id", product["id"]}};
}

Json setProductFx(const Json& params, const RequestContext& context) {
    // A missing currency reads as empty text and is refused too. This runs before the product is
    // looked up, so a wrong currency is reported even for an unknown product.
    for (const char* key : {"p_price_currency", "p_cost_currency"})
        if (const std::string currency = text(params, key);
            currency != "CUP" && currency != "USD" && currency != "EUR")
            throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
    const Json& product = requireProduct(context.backend, params, "p_product");
    // Both ids come from the product that was found, so the row cannot tie a product to another
    // shop.
    Json row{{"business_id", product["business_id"]},
             {"product_id", product["id"]},
             {"price_currency", text(params, "p_price_currency")},
             {"cost_currency", text(params, "p_cost_currency")},
             {"price_amount", params.value("p_price_amount", Json())},
             {"cost_amount", params.value("p_cost_amount", Json())}};
    // Null stays null and means that no amount is set. The row is still local here, so a negative
    // cost amount leaves nothing of the price amount behind.
    for (const char* key : {"price_amount", "cost_amount"})
        if (!row[key].is_null()) {
            const Decimal amount = decimalOf(row[key]);
            if (amount.isNegative())
                throw RpcError::business(QStringLiteral("INVALID_PRICE"));
            row[key] = number(amount);
        }
    Json& table = context.backend.table(QStringLiteral("product_fx"));
    // The table holds one row for a product: an existing one is replaced whole, so a null amount
    // clears the earlier one instead of keeping it.
    for (Json& existing : table)
        if (existing["product_id"] == row["product_id"]) {
            existing = row;
            return nullptr;
        }
    table.push_back(row);
    return nullptr;
}

// A product without a cost is listed with null and not left out, so the caller can tell an unknown
// cost from a cost of 0.
Json adminProductCosts(const Json& params, const RequestContext& context) {
    Json costs = Json::array();
    for (const Json& product : context.backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == text(params, "p_business"))
            costs.push_back(
                Json{{"product_id", product["id"]}, {"cost_cup", product.value("cost_cup", Json())}});
    return costs;
}

Json productFxList(const Json& params, const RequestContext& context) {
    Json list = Json::array();
    for (const Json& row : context.backend.table(QStringLiteral("product_fx")))
        if (row.value("business_id", Json()) == text(params, "p_business")) {
            // The column is erased from a copy; erasing it from `row` itself would cut the stored
            // row loose from its shop.
            Json copy = row;
            copy.erase("business_id");
            list.push_back(copy);
        }
    return list;
}

Json productCostHistory(const Json& params, const RequestContext& context) {
    // The history rows seeded here carry no business id, so finding the product in the caller's
    // shop first is what keeps the history of other shops out of the answer.
    const Json& product = requireProduct(context.backend, params, "p_product");
    std::vector<Json> rows;
    for (const Json& row : context.backend.table(QStringLiteral("product_cost_history")))
        if (row.value("product_id", Json()) == product["id"])
            rows.push_back(row);
    // Each purchase is compared with the one before it in time; the answer lists the newest first.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        // Times are compared as instants and not as text. The sort is stable, so rows with the
        // same time stay in the order they were stored.
        return QDateTime::fromString(qstr(a.value("at", std::string())), Qt::ISODateWithMs) <
               QDateTime::fromString(qstr(b.value("at", std::string())), Qt::ISODateWithMs);
    });
    Json list = Json::array();
    std::optional<Decimal> previous;
    for (const Json& row : rows) {
        Json entry = row;
        entry.erase("product_id");
        const Decimal cost = decimalOf(row.value("unit_cost_cup", Json(0)));
        // From 70.00 to 72.80 the change is 2.80 * 100 / 70 = 4.0 percent. The oldest purchase has
        // nothing before it and gets null, and so does one that follows a cost of 0, which could
        // not be divided by.
        entry["pct_change_vs_previous"] =
            previous && !previous->isZero() ? number(((cost - *previous) * Decimal(100) / *previous).round(1))
                                            : Json(nullptr);
        previous = cost;
        // The rows are walked from oldest to newest because each needs the cost before it;
        // inserting at the front turns the order round for the answer.
        list.insert(list.begin(), entry);
    }
    return list;
}

// Records the choice in the shop's settings and recalculates no cost.
Json setCostMethod(const Json& params, const RequestContext& context) {
    const std::string method = text(params, "p_method");
    if (method != "last" && method != "average")
        throw RpcError::business(QStringLiteral("INVALID_COST_METHOD"));
    for (Json& business : context.backend.table(QStringLiteral("businesses")))
        if (business.value("id", Json()) == text(params, "p_business")) {
            // Indexing creates a missing "settings" as null, which is then made an object; other
            // settings already there are kept.
            if (!business["settings"].is_object())
                business["settings"] = Json::object();
            business["settings"]["cost_method"] = method;
        }
    return nullptr;
}

Json createCategory(const Json& params, const RequestContext& context) {
    const std::string business = text(params, "p_business");
    const QString name = qstr(text(params, "p_name")).trimmed();
    if (name.isEmpty())
        throw RpcError::business(QStringLiteral("NAME_REQUIRED"));
    Json& table = context.backend.table(QStringLiteral("categories"));
    // Names are compared trimmed and without regard to case, within one shop: " Drinks " clashes
    // with "drinks", while another shop may have its own. The refusal carries the SQL state 23505,
    // PostgreSQL's unique violation, and no business code, so callers meet it as a database error.
    for (const Json& row : table)
        if (row.value("business_id", Json()) == business &&
            qstr(row.value("name", std::string())).compare(name, Qt::CaseInsensitive) == 0)
            throw RpcError::sqlState(QStringLiteral("23505"),
                                     QStringLiteral("duplicate key value violates unique constraint"));
    const std::string id = newId();
    table.push_back(Json{{"id", id}, {"business_id", business}, {"name", sstr(name)}});
    return Json(id);
}

Json getPriceTiers(const Json& params, const RequestContext& context) {
    const Json& product = requireProduct(context.backend, params, "p_product_id");
    // A product that never had tiers, or has null there, gives an empty list, so the caller always
    // receives an array.
    const Json tiers = product.value("price_tiers", Json::array());
    return tiers.is_array() ? tiers : Json::array();
}

// Replaces the whole list of tiers: an empty one removes them all. The answer is the list as it
// was stored.
Json setPriceTiers(const Json& params, const RequestContext& context) {
    Json& product = requireProduct(context.backend, params, "p_product_id");
    const Json tiers = params.value("p_tiers", Json::array());
    if (!tiers.is_array() || tiers.size() > 5)
        throw RpcError::business(QStringLiteral("INVALID_PRICE_TIERS"));
    const Decimal price = decimalOf(product.value("price_cup", Json(0)));
    Json stored = Json::array();
    std::optional<Decimal> lastMin, lastPrice;
    bool belowCost = false;
    for (const Json& tier : tiers) {
        if (!tier.is_object())
            throw RpcError::business(QStringLiteral("INVALID_PRICE_TIERS"));
        // A missing or null number reads as 0 and is refused below as INVALID_PRICE_TIERS; one
        // that cannot be read at all is INVALID_NUMBER.
        const Decimal min = decimalOf(tier.value("min_quantity", Json()));
        const Decimal unit = decimalOf(tier.value("unit_price_cup", Json()));
        // Tiers must arrive in order, each with a higher minimum and a lower price than the one
        // before, and they are not sorted here. For a price of 100, 10 at 90 and then 50 at 80
        // passes; 10 at 90 and then 5 at 80 fails on the minimum, and 50 at 95 on the price.
        if (min <= Decimal(0) || unit <= Decimal(0) || unit >= price || (lastMin && min <= *lastMin) ||
            (lastPrice && unit >= *lastPrice))
            throw RpcError::business(QStringLiteral("INVALID_PRICE_TIERS"));
        // Only noted here and refused after the loop, so a malformed later tier is reported before
        // the question about the cost, which a confirmation can settle.
        belowCost = belowCost || unit < costOf(product);
        lastMin = min;
        lastPrice = unit;
        stored.push_back(Json{{"min_quantity", number(min)}, {"unit_price_cup", number(unit)}});
    }
    if (belowCost && !params.value("p_confirm_below_cost", false))
        throw RpcError::business(QStringLiteral("BELOW_COST"));
    product["price_tiers"] = stored;
    product["updated_at"] = nowIso(context.backend);
    return stored;
}

// What an existing shop starts with: a cost below each price and the opening stock as its first movement.
void seedProductHistory(TestBackend& backend) {
    // Each run adds one movement and one history entry for every product, so a second run would
    // double them.
    Json& movements = backend.table(QStringLiteral("inventory_movements"));
    Json& history = backend.table(QStringLiteral("product_cost_history"));
    for (Json& product : backend.table(QStringLiteral("products"))) {
        const Decimal price = decimalOf(product.value("price_cup", Json(0)));
        // A cost already there is kept. Otherwise it is 70 percent of the price in cents: 10.99 *
        // 7 / 10 = 7.693, stored as 7.69.
        if (!product.contains("cost_cup") || product["cost_cup"].is_null())
            product["cost_cup"] = number((price * Decimal(7) / Decimal(10)).round(2));
        const std::string at = product.value("updated_at", nowIso(backend));
        // The opening movement counts from an empty shelf, so its delta and the stock after it are
        // the same number.
        movements.push_back(Json{{"id", newId()},
                                 {"business_id", product["business_id"]},
                                 {"product_id", product["id"]},
                                 {"movement_type", "initial"},
                                 {"quantity_delta", product.value("stock_quantity", Json(0))},
                                 {"stock_after", product.value("stock_quantity", Json(0))},
                                 {"notes", nullptr},
                                 {"created_by", nullptr},
                                 {"created_at", at}});
        history.push_back(Json{{"product_id", product["id"]},
                               {"at", at},
                               {"quantity", product.value("stock_quantity", Json(0))},
                               {"unit_cost_cup", product["cost_cup"]},
                               {"cost_amount", nullptr},
                               {"cost_currency", nullptr},
                               {"source", "initial"},
                               {"supplier", nullptr}});
    }
    backend.table(QStringLiteral("product_fx"));
}

} // namespace

// Adds history rows alone: neither the stock nor the products' current cost changes. The costs
// must be set by then, or every purchase would be seeded at 0.
void seedDemoPurchases(TestBackend& backend, int productCount) {
    const QDateTime now = backend.clock().now().toUTC();
    // Weeks ago, units bought and the change of the unit cost against the creation cost, in percent.
    struct Purchase {
        int weeksAgo;
        int quantity;
        int percent;
        const char* supplier;
    };
    // The percentages all refer to the product's cost and not to the purchase before, so they do
    // not add up from row to row.
    static const Purchase purchases[] = {
        {30, 24, -5, "Mayorista El Puerto"}, {18, 12, 0, nullptr},
        {9, 24, 4, "Mayorista El Puerto"},   {5, 10, 6, "Distribuidora Centro"},
        {2, 24, 3, "Mayorista El Puerto"},   {0, 12, 8, "Distribuidora Centro"}};
    Json& history = backend.table(QStringLiteral("product_cost_history"));
    int seeded = 0;
    for (const Json& product : backend.table(QStringLiteral("products"))) {
        // Takes the first products in table order; a count of 0 or less seeds none.
        if (seeded++ >= productCount)
            break;
        const Decimal base = decimalOf(product.value("cost_cup", Json(0)));
        for (const Purchase& purchase : purchases) {
            // With a cost of 70.00, -5 gives 66.50 and 0 gives 70.00. Read back one after the
            // other, the second of these shows a rise of 5.3 percent.
            const Decimal unit = (base * Decimal(100 + purchase.percent) / Decimal(100)).round(2);
            // The extra day puts even the purchase of 0 weeks ago at yesterday, before the clock's
            // now; 2 weeks ago becomes 15 days.
            history.push_back(
                Json{{"product_id", product["id"]},
                     {"at", sstr(now.addDays(-7 * purchase.weeksAgo - 1).toString(Qt::ISODateWithMs))},
                     {"quantity", purchase.quantity},
                     {"unit_cost_cup", number(unit)},
                     {"cost_amount", nullptr},
                     {"cost_currency", nullptr},
                     {"source", "receipt"},
                     {"supplier", purchase.supplier ? Json(purchase.supplier) : Json(nullptr)}});
        }
    }
}

// The products must already be in the table, since the seeding works on the rows present now;
// products added later get no opening entries from it.
void installProductProcedures(TestBackend& backend) {
    seedProductHistory(backend);
    // "p_confirm_below_cost" stands apart from the other parameters because the handler can do
    // without it: when it is missing, it counts as false.
    backend.registerProcedure(
        QStringLiteral("update_product"),
        ProcedureParams{{"p_business", "p_product", "p_fields"}, {"p_confirm_below_cost"}}, updateProduct,
        Access::Admin);
    backend.registerProcedure(QStringLiteral("set_product_fx"),
                              ProcedureParams{{"p_business", "p_product", "p_price_currency",
                                               "p_price_amount", "p_cost_currency", "p_cost_amount"}},
                              setProductFx, Access::Admin);
    backend.registerProcedure(QStringLiteral("admin_product_costs"), ProcedureParams{{"p_business"}},
                              adminProductCosts, Access::Admin);
    backend.registerProcedure(QStringLiteral("product_fx_list"), ProcedureParams{{"p_business"}},
                              productFxList, Access::Admin);
    backend.registerProcedure(QStringLiteral("product_cost_history"),
                              ProcedureParams{{"p_business", "p_product"}}, productCostHistory,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_cost_method"), ProcedureParams{{"p_business", "p_method"}},
                              setCostMethod, Access::Admin);
    backend.registerProcedure(QStringLiteral("create_category"), ProcedureParams{{"p_business", "p_name"}},
                              createCategory, Access::Admin);
    // Registered with no Access of its own, so the default of registerProcedure applies, where the
    // other procedures here ask for an administrator.
    backend.registerProcedure(QStringLiteral("get_price_tiers"),
                              ProcedureParams{{"p_business", "p_product_id"}}, getPriceTiers);
    backend.registerProcedure(
        QStringLiteral("set_price_tiers"),
        ProcedureParams{{"p_business", "p_product_id", "p_tiers"}, {"p_confirm_below_cost"}}, setPriceTiers,
        Access::Admin);
}

} // namespace verallo
