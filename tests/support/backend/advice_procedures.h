#pragma once

#include "core/money/decimal.h"

#include <QString>

namespace verallo {

class TestBackend;

// The advice procedures, for administrators only (ADMIN_REQUIRED for sellers, NOT_A_MEMBER for anybody
// else), over the shop's products, sales and stock moves, on the business's clock:
//   "slow_movers"         {p_business}: the active products with stock that sold nothing in the last 30 days,
//                         by the capital they tie up (stock × cost) highest first: "product_id", "name",
//                         "stock", "unit", "tied_cup";
//   "sales_patterns"      {p_business}: the completed sales of the last 90 days per hour of the day
//                         ({"kind": "hour", "bucket": 0..23, "sales_count"}) and per weekday ("dow", 1 Monday
//                         .. 7 Sunday), each kind by bucket, only buckets with sales;
//   "daily_brief"         {p_business}: {"today": {"sales", "revenue", "cost"}, "lastweek_revenue" (the same
//                         weekday a week before, all day), "price_risk" (the rows of "price_risk"),
//                         "out_of_stock", "low_stock" (stock above 0 at or below a minimum above 0),
//                         "receivables": {"count", "total"} (completed sales still to collect), "waste_cost"
//                         (today's losses at cost)};
//   "price_risk"          {p_business}: the products whose restocking cost rose (table "price_watch") and
//                         whose price no longer keeps the margin they had: "product_id", "name",
//                         "price_cup", "repl_cost_cup", "margin_now", "margin_before" (fractions),
//                         "suggested_price_cup" (the price that keeps the former margin, up to whole pesos)
//                         and "rate_change";
//   "apply_price_updates" {p_business, p_items: [{product_id, price_cup (decimal text)}]}: every price or
//   none
//                         (PRODUCT_NOT_FOUND, INVALID_PRICE for a price that is not above 0 with at most two
//                         decimals, INVALID_ITEMS for an empty or malformed list). A price already in place
//                         is left alone, so the same list sent again changes nothing; answers {"updated": n}.
void installAdviceProcedures(TestBackend& backend);

// What the server noticed of a product when the dollar rose: restocking it now costs `replCost`, where it
// kept a margin of `marginBefore` (a fraction) before the rise of `rateChange`.
void addPriceWatch(TestBackend& backend, const QString& businessId, const QString& productId,
                   const Decimal& replCost, const Decimal& marginBefore, const Decimal& rateChange);

// The demo shop's advice: two products whose margin the dollar ate.
void seedDemoPriceWatch(TestBackend& backend, const QString& businessId);

} // namespace verallo
