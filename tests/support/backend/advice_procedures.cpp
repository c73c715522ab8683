/*
 * Works out shop advice from the test backend's tables: stock that does not sell, busy hours and
 * weekdays, prices whose margin has shrunk, a summary of the day, and a bulk price change. Each
 * procedure takes its business from the call's parameters and ignores rows of other businesses.
 * Price risk joins products with the watch rows that the two functions at the end write, and the
 * daily summary counts those same risk rows. Of the registered procedures, only the bulk price
 * change writes to the tables.
 */
#include "support/backend/advice_procedures.h"

#include "core/json/json_decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/report_procedures.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <vector>

namespace verallo {

using namespace procedures;

namespace {

const QString kWatch = QStringLiteral("price_watch");

QString business(const Json& params) {
    return text(params, "p_business");
}

// A product without an is_active field counts as active, but one holding null there does not,
// because the default applies only to a missing key.
bool activeOf(const Json& product, const QString& businessId) {
    return product.value("business_id", Json()) == sstr(businessId) &&
           product.value("is_active", true) == Json(true);
}

// The date is taken after converting to the business's zone. At 02:00 UTC on a Tuesday, a zone
// five hours behind is still on Monday, so the result is Monday 00:00 local time, which is Monday
// 05:00 UTC.
QDateTime dayStart(TestBackend& backend, const QString& businessId) {
    const QTimeZone zone = businessClockZone(backend, businessId);
    return QDateTime(backend.clock().now().toTimeZone(zone).date(), QTime(0, 0), zone);
}

Json slowMovers(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const QString id = business(params);
    const QDateTime now = backend.clock().now();
    const SoldFigures month = soldFigures(backend, id, now.addDays(-30), now);
    std::vector<Json> rows;
    for (const Json& product : backend.table(QStringLiteral("products"))) {
        const Decimal stock = amountAt(product, "stock_quantity");
        const QString productId = qstr(product.value("id", std::string()));
        // One entry in the last 30 days is enough to leave a product out, however little was sold.
        // Without stock there is no money tied up, so those products are left out too.
        if (!activeOf(product, id) || stock.sign() <= 0 || month.unitsByProduct.count(productId))
            continue;
        rows.push_back(Json{{"product_id", product["id"]},
                            {"name", product["name"]},
                            {"stock", number(stock)},
                            {"unit", product.value("unit", Json("unidad"))},
                            {"tied_cup", number((stock * amountAt(product, "cost_cup")).round(2))}});
    }
    // The largest tied-up amount comes first, and equal amounts keep their table order. The values
    // are read back as decimals so that the comparison is numeric.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return decimalFromJson(a["tied_cup"]) > decimalFromJson(b["tied_cup"]);
    });
    return Json(rows);
}

Json salesPatterns(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const QString id = business(params);
    const QTimeZone zone = businessClockZone(backend, id);
    const QDateTime now = backend.clock().now();
    // Ordered maps make the buckets come out ascending. An hour or weekday without sales has no
    // row at all, not a row with zero.
    std::map<int, int> hours, days;
    for (const Json& sale : backend.table(QStringLiteral("sales"))) {
        if (sale.value("business_id", Json()) != sstr(id) || sale.value("status", Json()) != "completed")
            continue;
        const QDateTime at = instantOf(sale.value("sold_at", Json()));
        // The window includes the instant exactly 90 days ago and excludes the present one.
        if (!at.isValid() || at < now.addDays(-90) || at >= now)
            continue;
        // Buckets follow the business's local clock, so a sale near midnight UTC may fall on
        // another weekday. Qt numbers weekdays from 1 for Monday to 7 for Sunday.
        const QDateTime local = at.toTimeZone(zone);
        ++hours[local.time().hour()];
        ++days[local.date().dayOfWeek()];
    }
    Json rows = Json::array();
    for (const auto& [hour, count] : hours)
        rows.push_back(Json{{"kind", "hour"}, {"bucket", hour}, {"sales_count", count}});
    for (const auto& [day, count] : days)
        rows.push_back(Json{{"kind", "dow"}, {"bucket", day}, {"sales_count", count}});
    return rows;
}

// Gives one row per watch, not per product, so two watches on the same product can both appear and
// both count in the daily summary.
Json priceRiskRows(TestBackend& backend, const QString& id) {
    Json rows = Json::array();
    for (const Json& watch : backend.table(kWatch)) {
        if (watch.value("business_id", Json()) != sstr(id))
            continue;
        const Json* product = productRow(backend, id, qstr(watch.value("product_id", std::string())));
        if (!product || !activeOf(*product, id))
            continue;
        const Decimal price = amountAt(*product, "price_cup");
        const Decimal cost = amountAt(watch, "repl_cost_cup");
        const Decimal before = amountAt(watch, "margin_before");
        // Both tests guard divisions below: the margin divides by the price, and the suggested
        // price divides by one minus the earlier margin.
        if (price.sign() <= 0 || before >= Decimal(1))
            continue;
        // The margin is a share of the price: price 100 and cost 90 give 0.1. With an earlier
        // margin of 0.285 the suggestion is 90 / 0.715 = 125.87, raised to 126 so the old margin
        // is reached again. Rounding comes before the comparison, so 0.29996 against 0.3 is no
        // drop.
        const Decimal now = ((price - cost) / price).round(4);
        if (now >= before)
            continue;
        rows.push_back(Json{{"product_id", (*product)["id"]},
                            {"name", (*product)["name"]},
                            {"price_cup", number(price)},
                            {"repl_cost_cup", number(cost)},
                            {"margin_now", number(now)},
                            {"margin_before", number(before)},
                            {"suggested_price_cup", number((cost / (Decimal(1) - before)).ceil())},
                            {"rate_change", watch["rate_change"]}});
    }
    return rows;
}

Json priceRisk(const Json& params, const RequestContext& context) {
    return priceRiskRows(context.backend, business(params));
}

Json dailyBrief(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const QString id = business(params);
    const QDateTime start = dayStart(backend, id);
    const SoldFigures today = soldFigures(backend, id, start, start.addDays(1));
    // This is the whole same weekday one week earlier, while today's figures can only hold what
    // has been sold so far.
    const SoldFigures lastWeek = soldFigures(backend, id, start.addDays(-7), start.addDays(-6));
    int out = 0, low = 0;
    for (const Json& product : backend.table(QStringLiteral("products"))) {
        if (!activeOf(product, id))
            continue;
        const Decimal stock = amountAt(product, "stock_quantity");
        const Decimal minimum = amountAt(product, "min_stock");
        // A product is counted once at most: with a minimum of 5, a stock of 0 is out, 5 is low
        // and 6 is neither. A minimum of zero turns the low count off.
        if (stock.sign() <= 0)
            ++out;
        else if (minimum.sign() > 0 && stock <= minimum)
            ++low;
    }
    int owedCount = 0;
    Decimal owed;
    // Unpaid sales are summed whatever their age; unlike the other money figures here, they are
    // not limited to a day.
    for (const Json& sale : backend.table(QStringLiteral("sales")))
        if (sale.value("business_id", Json()) == sstr(id) && sale.value("status", Json()) == "completed" &&
            sale.value("payment_status", Json()) == "pending") {
            ++owedCount;
            owed += amountAt(sale, "total_cup");
        }
    Decimal waste;
    for (const Json& movement : backend.table(QStringLiteral("inventory_movements"))) {
        if (movement.value("business_id", Json()) != sstr(id) ||
            movement.value("movement_type", Json()) != "loss")
            continue;
        const QDateTime at = instantOf(movement.value("created_at", Json()));
        if (!at.isValid() || at < start || at >= start.addDays(1))
            continue;
        const Json* product = productRow(backend, id, qstr(movement.value("product_id", std::string())));
        // The sign of the movement is dropped, so -2.5 units at a cost of 4.10 add 10.25. Each
        // movement is rounded before it is added, and one whose product is not found adds nothing.
        // The cost is the product's present one.
        waste += (amountAt(movement, "quantity_delta").abs() *
                  (product ? amountAt(*product, "cost_cup") : Decimal(0)))
                     .round(2);
    }
    return Json{
        {"today",
         {{"sales", today.salesCount}, {"revenue", number(today.revenue)}, {"cost", number(today.cost)}}},
        {"lastweek_revenue", number(lastWeek.revenue)},
        {"price_risk", int(priceRiskRows(backend, id).size())},
        {"out_of_stock", out},
        {"low_stock", low},
        {"receivables", {{"count", owedCount}, {"total", number(owed)}}},
        {"waste_cost", number(waste)}};
}

Json applyPriceUpdates(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const QString id = business(params);
    const Json items = params.value("p_items", Json());
    if (!items.is_array() || items.empty())
        throw RpcError::business(QStringLiteral("INVALID_ITEMS"));
    // Everything is checked before anything changes: the prices go in all together or not at all.
    std::vector<std::pair<Json*, Decimal>> changes;
    for (const Json& item : items) {
        if (!item.is_object() || !item.value("product_id", Json()).is_string())
            throw RpcError::business(QStringLiteral("INVALID_ITEMS"));
        Json& product = existingProduct(backend, id, qstr(item["product_id"].get<std::string>()));
        const Json given = item.value("price_cup", Json());
        // The price has to arrive as text; a JSON number is refused like a missing price.
        const std::optional<Decimal> price =
            given.is_string() ? Decimal::tryParse(given.get<std::string>()) : std::nullopt;
        // A price without a scale is treated as having 3 decimals and so is refused along with
        // those that have more than 2.
        if (!price || price->sign() <= 0 || price->scale().value_or(3) > 2)
            throw RpcError::business(QStringLiteral("INVALID_PRICE"));
        // The pointer leads to the product row itself, so the rows must stay in place until the
        // second loop has written them.
        changes.emplace_back(&product, *price);
    }
    int updated = 0;
    for (auto& [product, price] : changes) {
        // An unchanged price keeps its old updated_at and is not counted. If a product is listed
        // twice, the last price stays: going from 10 to 12 and then 15 counts as 2 updates, but 12
        // given twice counts as 1.
        if (amountAt(*product, "price_cup") == price)
            continue;
        (*product)["price_cup"] = number(price);
        (*product)["updated_at"] = nowIso(backend);
        ++updated;
    }
    return Json{{"updated", updated}};
}

} // namespace

void installAdviceProcedures(TestBackend& backend) {
    const ProcedureParams byBusiness{{"p_business"}};
    backend.registerProcedure(QStringLiteral("slow_movers"), byBusiness, slowMovers, Access::Admin);
    backend.registerProcedure(QStringLiteral("sales_patterns"), byBusiness, salesPatterns, Access::Admin);
    backend.registerProcedure(QStringLiteral("daily_brief"), byBusiness, dailyBrief, Access::Admin);
    backend.registerProcedure(QStringLiteral("price_risk"), byBusiness, priceRisk, Access::Admin);
    backend.registerProcedure(QStringLiteral("apply_price_updates"),
                              ProcedureParams{{"p_business", "p_items"}}, applyPriceUpdates, Access::Admin);
}

// The replacement cost is per unit, in the same currency as the product's price. The earlier
// margin is a fraction, and one of 1 or more keeps the watch out of the risk rows. The rate change
// is only passed through to the caller.
void addPriceWatch(TestBackend& backend, const QString& businessId, const QString& productId,
                   const Decimal& replCost, const Decimal& marginBefore, const Decimal& rateChange) {
    backend.table(kWatch).push_back(Json{{"id", newId()},
                                         {"business_id", sstr(businessId)},
                                         {"product_id", sstr(productId)},
                                         {"repl_cost_cup", number(replCost)},
                                         {"margin_before", number(marginBefore)},
                                         {"rate_change", number(rateChange)}});
}

// Takes the first two active products with a price above zero, in table order, or fewer if there
// are not enough. Calling it again adds further watches for the same products.
void seedDemoPriceWatch(TestBackend& backend, const QString& businessId) {
    int added = 0;
    for (const Json& product : backend.table(QStringLiteral("products"))) {
        if (added == 2)
            break;
        if (!activeOf(product, businessId))
            continue;
        const Decimal price = amountAt(product, "price_cup");
        if (price.sign() <= 0)
            continue;
        // Restocking now costs nine tenths of the price, where it kept a margin of 28.5 %.
        addPriceWatch(backend, businessId, qstr(product["id"].get<std::string>()),
                      (price * Decimal::parse("0.9")).round(2), Decimal::parse("0.285"),
                      Decimal::parse("0.125"));
        ++added;
    }
}

} // namespace verallo
