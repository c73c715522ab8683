#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QList>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <map>
#include <optional>
#include <vector>

namespace verallo {

class TestBackend;

// One seller's completed sales of a window, counted as the reports count them (less what was returned).
struct SellerTotals {
    int salesCount = 0;
    Decimal revenue;
    Decimal units;
    // What the sales cost; none once a line's cost is not known.
    std::optional<Decimal> cost = Decimal(0);
    // UTC.
    QDateTime lastSaleAt;
};
// The business's clock: its "timezone", "America/Havana" without a usable one.
QTimeZone businessClockZone(TestBackend& backend, const QString& business);
// The completed sales of `business` sold in [from, to), per seller id.
std::map<QString, SellerTotals> salesBySeller(TestBackend& backend, const QString& business,
                                              const QDateTime& from, const QDateTime& to);

// One line of a counted sale, less what came back.
struct SoldLine {
    const Json* sale;
    QString productId;
    QString name;
    Decimal units;
    Decimal revenue;
    std::optional<Decimal> cost;
    // The price each unit was sold at.
    Decimal unitPrice;
};

struct SoldSale {
    const Json* row;
    QDateTime soldAt;
    Decimal revenue;
    std::optional<Decimal> cost;
    QList<SoldLine> lines;
};

// The completed sales of `business` sold in [from, to), each with its lines as they stand after returns.
std::vector<SoldSale> countedSales(TestBackend& backend, const QString& business, const QDateTime& from,
                                   const QDateTime& to);

// All completed sales of `business` sold in [from, to), counted as the reports count them: their number,
// revenue, the cost of what they sold (0 for a line without a known cost) and the units of each product id.
struct SoldFigures {
    int salesCount = 0;
    Decimal revenue;
    Decimal cost;
    std::map<QString, Decimal> unitsByProduct;
};
SoldFigures soldFigures(TestBackend& backend, const QString& business, const QDateTime& from,
                        const QDateTime& to);

// The report procedures over the backend's "sales", "sale_items", "products", "categories" and "expenses":
//   "sales_report"      {p_business, p_from, p_to, p_granularity ("day" or "month")}: one row per day or
//                       month (of the business's clock) that has sales or CUP expenses, oldest first:
//                       "period" (the bucket's start, zone-less), "sales_count", "units", "revenue_cup",
//                       "collected_cup", "pending_cup" and, for administrators only, "cost_cup",
//                       "gross_profit_cup", "expenses_cup", "net_profit_cup";
//   "top_products"      {p_business, p_from, p_to, p_limit}: the best sellers by revenue, "name", "units",
//                       "revenue_cup" and for administrators "gross_profit_cup";
//   "sales_by_category" {p_business, p_from, p_to}: "category", "units", "revenue_cup", by revenue;
//   "sales_by_payment"  {p_business, p_from, p_to}: per method, "method", "sales_count", "revenue_base",
//                       "currency", "paid_in_currency";
//   "seller_products"   {p_business, p_from, p_to, p_seller}: administrators only (ADMIN_REQUIRED):
//                       "product_name", "units", "revenue_cup" of that seller's sales, by revenue.
// Only completed sales sold in [p_from, p_to) count, less what was returned; the expenses are those in CUP
// but the goods bought ("mercancia"), which count as cost when sold; a seller's figures are their own
// sales. A line's cost is its "unit_cost_cup_snapshot", else its product's "cost_cup"; without either the
// cost is not known (null). NOT_A_MEMBER for outsiders; INVALID_PERIOD for bounds that do not read or run
// backwards, INVALID_GRANULARITY for another granularity.
void installReportProcedures(TestBackend& backend);

} // namespace verallo
