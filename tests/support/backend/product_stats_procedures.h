#pragma once

#include <QDateTime>

namespace verallo {

class TestBackend;
struct DemoShop;

// The administrator's product and month figures, over the completed sales as the reports count them (less
// what was returned; a line's cost from its snapshot, else its product's, else 0), on the business's clock:
//   "product_ranking"     {p_business, p_unit ("day", "week", "month", "year")}: every product sold in the
//                         current day, week (from Monday), month or year, by revenue: "product_id", "name",
//                         "quantity", "unit", "revenue_cup", "profit_cup";
//   "product_stats"       {p_business, p_product, p_unit, p_periods (1..60)}: that product's last p_periods
//                         units up to the current one, oldest first, each "period_start" (the unit's first
//                         instant written with the business's UTC offset), "quantity", "revenue_cup",
//                         "profit_cup"; PRODUCT_NOT_FOUND for a product of no business of the caller;
//   "quantity_tier_stats" {p_business, p_from, p_to}: each product with price tiers, by name: "name" and
//                         "tiers", the normal price first ("min_quantity" 0) then its tiers by minimum, each
//                         with "unit_price_cup", "units", "revenue_cup" and "profit_cup" of the lines sold at
//                         that price in [p_from, p_to) (a line at another price counts as the normal one);
//   "monthly_summary"     {p_business, p_year, p_month}: the month's collected sales ("sales_count",
//                         "revenue_cup", "cost_cup", "gross_profit_cup"), its expenses in CUP but the goods
//                         bought ("expenses_cup") and in USD ("expenses_usd"), "net_cup", "returns_cup",
//                         "discounts_cup", "waste_cost_cup", what was left to collect ("pending_cup",
//                         "pending_count"), "best_day" ({"date", "revenue_cup"}, null without sales),
//                         "by_method", "by_week" (from each Monday, the first week from the 1st), "note"
//                         (null unless a sale was left to collect) and "year", "month".
// All four are the administrators' own. INVALID_UNIT, INVALID_PERIODS and INVALID_PERIOD for parameters out
// of their range.
void installProductStatsProcedures(TestBackend& backend);

// A few sales of the last weeks before `now` at the tier prices of the shop's products that have them (the
// seeded history sells at the normal price), so that the quantity tiers have something to show.
void seedDemoTierSales(TestBackend& backend, const DemoShop& shop, const QDateTime& now);

} // namespace verallo
