/*
 * Computes the sales reports afresh from the backend's tables on each call. A procedure first
 * builds a `Window` (who asks, the bounds, the clock and the seller filter), `soldIn` turns the
 * matching sales into figures net of returns, and the procedure then groups those. `countedSales`
 * leads other backend code into the same `soldIn`, so both count alike. An unknown cost is an
 * empty optional that empties the sums it enters, except in `soldFigures`, which takes it as 0.
 * Sales and lines point into the table rows, so use them before the tables change.
 */
#include "support/backend/report_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/expense_procedures.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

const QString kHavana = QStringLiteral("America/Havana");

// A business that is not found, has no text in "timezone" or names a zone Qt does not know ends at
// the Havana zone.
QTimeZone zoneOf(TestBackend& backend, const QString& business) {
    for (const Json& row : backend.table(QStringLiteral("businesses")))
        if (row.value("id", Json()) == sstr(business)) {
            const Json zone = row.value("timezone", Json());
            if (zone.is_string()) {
                const QTimeZone found(QByteArray::fromStdString(zone.get<std::string>()));
                if (found.isValid())
                    return found;
            }
        }
    return QTimeZone(kHavana.toUtf8());
}

// What a report covers: `from` counts, `to` does not. The zone has no say in which sales are
// chosen; it only settles the calendar days they and the expenses are assigned to.
struct Window {
    QString business;
    QDateTime from;
    QDateTime to;
    QTimeZone zone;
    // Empty for all sellers.
    QString seller;
    // Decides whether rows carry costs, profits and expenses; `soldIn` does not look at it.
    bool admin = false;
};

// Who asks, for which business and which bounds; a seller sees their own sales.
Window windowOf(const Json& params, const RequestContext& context) {
    Window window;
    const QString role = requireMember(params, context);
    window.business = text(params, "p_business");
    window.admin = role == QLatin1String("admin");
    if (!window.admin)
        window.seller = context.userId;
    const Period period = periodParams(params);
    window.from = period.from;
    window.to = period.to;
    window.zone = zoneOf(context.backend, window.business);
    return window;
}

// The cost of each product of the business that has one, by id: looked up once per call rather than once per
// line (a year of a large shop's lines against its whole list would take minutes).
std::map<std::string, Decimal> productCosts(TestBackend& backend, const QString& business) {
    // Only products with a stated cost get in, so a missing key means "not known" and is never
    // read as a cost of 0.
    std::map<std::string, Decimal> costs;
    for (const Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(business) &&
            product.value("id", Json()).is_string() && !product.value("cost_cup", Json()).is_null())
            costs.emplace(product.value("id", std::string()), amountAt(product, "cost_cup"));
    return costs;
}

// The completed sales of the window, each with its lines as they stand after returns.
std::vector<SoldSale> soldIn(TestBackend& backend, const Window& window) {
    const std::map<std::string, Decimal> costs = productCosts(backend, window.business);
    // The lines are grouped once, so that each sale finds its own without another pass over the
    // table. The pointers hold because nothing here changes "sale_items".
    std::map<std::string, std::vector<const Json*>> itemsBySale;
    for (const Json& item : backend.table(QStringLiteral("sale_items")))
        itemsBySale[item.value("sale_id", std::string())].push_back(&item);
    std::vector<SoldSale> sales;
    for (const Json& sale : backend.table(QStringLiteral("sales"))) {
        if (sale.value("business_id", Json()) != sstr(window.business) ||
            sale.value("status", Json()) != "completed")
            continue;
        if (!window.seller.isEmpty() && sale.value("sold_by", Json()) != sstr(window.seller))
            continue;
        const QDateTime soldAt = instantOf(sale.value("sold_at", Json()));
        // A sale at exactly `to` belongs to the next window, so two windows that meet do not both
        // count it. A sale whose time does not read is left out.
        if (!soldAt.isValid() || soldAt < window.from || soldAt >= window.to)
            continue;
        // Revenue is filled in after the lines. The cost starts as a known 0 and is emptied by the
        // first line that has none.
        SoldSale sold{&sale, soldAt, 0, Decimal(0), {}};
        const auto items = itemsBySale.find(sale.value("id", std::string()));
        Decimal returned = 0;
        if (items != itemsBySale.end())
            for (const Json* item : items->second) {
                const Decimal quantity = amountAt(*item, "quantity");
                const Decimal kept = quantity - amountAt(*item, "returned_quantity");
                const Decimal total = amountAt(*item, "line_total_cup");
                // The revenue of a line is the share of its total that was kept: 3 units for 100
                // with 1 returned leave 100 * 2 / 3 = 66.67. A line with quantity 0 gets 0 instead
                // of a division by zero.
                SoldLine line{&sale,
                              qstr(item->value("product_id", Json()).is_string()
                                       ? item->value("product_id", std::string())
                                       : std::string()),
                              qstr(item->value("product_name_snapshot", std::string())),
                              kept,
                              quantity.isZero() ? Decimal(0) : (total * kept / quantity).round(2),
                              std::nullopt,
                              amountAt(*item, "unit_price_cup_snapshot")};
                // The cost noted at the time of sale goes first, so a later change of the
                // product's cost does not alter the profit of old sales. The product's present
                // cost only fills in where no snapshot exists.
                const Json snapshot = item->value("unit_cost_cup_snapshot", Json());
                std::optional<Decimal> unitCost;
                if (!snapshot.is_null())
                    unitCost = decimalFromJson(snapshot);
                else if (const auto cost = costs.find(sstr(line.productId)); cost != costs.end())
                    unitCost = cost->second;
                // One line without a cost makes the cost of the whole sale unknown: lines of 40
                // and "not known" give no cost rather than 40, which would overstate the profit.
                if (unitCost)
                    line.cost = (*unitCost * kept).round(2);
                else
                    sold.cost.reset();
                if (sold.cost && line.cost)
                    *sold.cost += *line.cost;
                // In the example above this adds 33.33. It is taken off the sale's own total, so
                // with a discount on the sale the revenues of its lines need not add up to the
                // revenue of the sale.
                returned += total - line.revenue;
                sold.lines.append(line);
            }
        // The sale's own total (after its discount), less what was returned.
        sold.revenue = amountAt(sale, "total_cup") - returned;
        // A sale without lines says nothing about its cost; leaving the 0 would show its whole
        // revenue as profit.
        if (sold.lines.isEmpty())
            sold.cost.reset();
        sales.push_back(std::move(sold));
    }
    return sales;
}

QDate bucketOf(const QDate& day, bool byMonth) {
    // By month, the 17th of March becomes the 1st of March, so all days of a month share one key.
    return byMonth ? QDate(day.year(), day.month(), 1) : day;
}

Json salesReport(const Json& params, const RequestContext& context) {
    const Window window = windowOf(params, context);
    const QString granularity = text(params, "p_granularity");
    if (granularity != QLatin1String("day") && granularity != QLatin1String("month"))
        throw RpcError::business(QStringLiteral("INVALID_GRANULARITY"));
    const bool byMonth = granularity == QLatin1String("month");
    struct Bucket {
        int count = 0;
        Decimal units, revenue, collected, pending, expenses;
        std::optional<Decimal> cost = Decimal(0);
    };
    // Keyed by the start of the period, so the rows come out oldest first. A period exists only
    // once a sale or an expense has touched it; there are no filler rows for quiet days.
    std::map<QDate, Bucket> buckets;
    for (const SoldSale& sale : soldIn(context.backend, window)) {
        // The day is the one on the business's clock: a sale at 02:00 UTC in a zone four hours
        // behind belongs to the day before.
        Bucket& bucket = buckets[bucketOf(sale.soldAt.toTimeZone(window.zone).date(), byMonth)];
        ++bucket.count;
        for (const SoldLine& line : sale.lines)
            bucket.units += line.units;
        // Whatever is not "pending" counts as collected, a missing status included, so the two
        // always add up to the revenue.
        bucket.revenue += sale.revenue;
        (sale.row->value("payment_status", Json()) == "pending" ? bucket.pending : bucket.collected) +=
            sale.revenue;
        // Once emptied, the cost of a period stays empty, whatever the later sales bring.
        if (bucket.cost && sale.cost)
            *bucket.cost += *sale.cost;
        else
            bucket.cost.reset();
    }
    // A seller's call skips the expenses altogether, so it gets no rows for periods that have
    // expenses but none of their sales.
    if (window.admin) {
        // Expenses carry a plain date and no time, so the bounds become days of the business's
        // clock. With `to` at local midnight on the 1st, the last day of the month before is the
        // last one counted.
        const QDate first = window.from.toTimeZone(window.zone).date();
        const QDate end = window.to.toTimeZone(window.zone).date();
        for (const Json& expense : context.backend.table(QStringLiteral("expenses"))) {
            // Goods bought count as cost once they are sold, not as an expense of the day they were paid.
            if (expense.value("business_id", Json()) != sstr(window.business) ||
                expense.value("currency", Json()) != "CUP" ||
                expense.value("category", Json()) == "mercancia")
                continue;
            const QDate day =
                QDate::fromString(qstr(expense.value("expense_date", std::string())), Qt::ISODate);
            if (!day.isValid() || day < first || day >= end)
                continue;
            // This may open a period without sales. Its cost is then a known 0, so 300 of expenses
            // alone show as a net profit of -300.
            buckets[bucketOf(day, byMonth)].expenses += amountAt(expense, "amount");
        }
    }
    Json rows = Json::array();
    for (const auto& [start, bucket] : buckets) {
        Json row{{"period", sstr(start.toString(Qt::ISODate) + QStringLiteral("T00:00:00"))},
                 {"sales_count", bucket.count},
                 {"units", number(bucket.units)},
                 {"revenue_cup", number(bucket.revenue)},
                 {"collected_cup", number(bucket.collected)},
                 {"pending_cup", number(bucket.pending)}};
        if (window.admin) {
            // Without a cost both profits are null. Otherwise revenue 1000, cost 600 and expenses
            // 150 give a gross profit of 400 and a net profit of 250.
            const std::optional<Decimal> gross =
                bucket.cost ? std::optional(bucket.revenue - *bucket.cost) : std::nullopt;
            row["cost_cup"] = bucket.cost ? number(*bucket.cost) : Json();
            row["gross_profit_cup"] = gross ? number(*gross) : Json();
            row["expenses_cup"] = number(bucket.expenses);
            row["net_profit_cup"] = gross ? number(*gross - bucket.expenses) : Json();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Name, units, revenue and cost of one product over a window; the cost is empty once any of its
// lines lacks one.
struct ProductTotal {
    QString name;
    Decimal units, revenue;
    std::optional<Decimal> cost = Decimal(0);
};

// The lines of the window summed per product (by id, else by name), by revenue, highest first.
std::vector<ProductTotal> byProduct(const std::vector<SoldSale>& sales) {
    std::map<QString, ProductTotal> totals;
    // Remembers the order of first appearance, since the map sorts by key. With the stable sort
    // below, products of equal revenue keep that order.
    std::vector<QString> order;
    for (const SoldSale& sale : sales)
        for (const SoldLine& line : sale.lines) {
            // The prefix keeps a line known only by its name from falling together with a product
            // whose id reads the same.
            const QString key =
                line.productId.isEmpty() ? QStringLiteral("name:") + line.name : line.productId;
            // The name comes from the first line seen, so a product sold under two names stays one
            // row as long as its id is the same.
            auto [it, added] = totals.try_emplace(key, ProductTotal{line.name, 0, 0, Decimal(0)});
            if (added)
                order.push_back(key);
            it->second.units += line.units;
            it->second.revenue += line.revenue;
            if (it->second.cost && line.cost)
                *it->second.cost += *line.cost;
            else
                it->second.cost.reset();
        }
    std::vector<ProductTotal> ranked;
    for (const QString& key : order)
        ranked.push_back(totals[key]);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ProductTotal& a, const ProductTotal& b) { return a.revenue > b.revenue; });
    return ranked;
}

Json topProducts(const Json& params, const RequestContext& context) {
    const Window window = windowOf(params, context);
    const Json limit = params.value("p_limit", Json());
    // A limit of 500 becomes 100 and -3 becomes 0, which gives no rows. A missing limit, or one
    // sent as text, means 10.
    const int most = limit.is_number_integer() ? std::clamp(limit.get<int>(), 0, 100) : 10;
    Json rows = Json::array();
    for (const ProductTotal& product : byProduct(soldIn(context.backend, window))) {
        if (int(rows.size()) >= most)
            break;
        Json row{{"name", sstr(product.name)},
                 {"units", number(product.units)},
                 {"revenue_cup", number(product.revenue)}};
        if (window.admin)
            row["gross_profit_cup"] = product.cost ? number(product.revenue - *product.cost) : Json();
        rows.push_back(std::move(row));
    }
    return rows;
}

Json salesByCategory(const Json& params, const RequestContext& context) {
    const Window window = windowOf(params, context);
    // Totals are later kept by category name and not by id, so two categories of the same name
    // share one row.
    std::map<std::string, std::string> categoryNames;
    for (const Json& category : context.backend.table(QStringLiteral("categories")))
        categoryNames[category.value("id", std::string())] = category.value("name", std::string());
    struct Total {
        Decimal units, revenue;
    };
    std::map<std::string, Total> totals;
    std::vector<std::string> order;
    for (const SoldSale& sale : soldIn(context.backend, window))
        for (const SoldLine& line : sale.lines) {
            std::string name = "Sin categoría";
            // The category is the one the product has now, not at the time of the sale. A line
            // whose product is not found, or whose category is missing, stays under the fallback
            // name.
            if (const Json* product = productRow(context.backend, window.business, line.productId)) {
                const auto found = categoryNames.find(product->value("category_id", Json()).is_string()
                                                          ? product->value("category_id", std::string())
                                                          : std::string());
                if (found != categoryNames.end())
                    name = found->second;
            }
            if (!totals.count(name))
                order.push_back(name);
            totals[name].units += line.units;
            totals[name].revenue += line.revenue;
        }
    // Highest revenue first; categories with equal revenue stay in the order they were first met.
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        return totals[a].revenue > totals[b].revenue;
    });
    Json rows = Json::array();
    for (const std::string& name : order)
        rows.push_back(Json{{"category", name},
                            {"units", number(totals[name].units)},
                            {"revenue_cup", number(totals[name].revenue)}});
    return rows;
}

Json salesByPayment(const Json& params, const RequestContext& context) {
    const Window window = windowOf(params, context);
    struct Total {
        int count = 0;
        Decimal base;
        // The sum of "total_usd", gathered for every method but shown only for the dollar ones.
        std::optional<Decimal> paid = Decimal(0);
    };
    std::map<std::string, Total> totals;
    std::vector<std::string> order;
    for (const SoldSale& sale : soldIn(context.backend, window)) {
        // A sale row without a payment method counts as "cup_cash".
        const std::string method = sale.row->value("payment_method", std::string("cup_cash"));
        if (!totals.count(method))
            order.push_back(method);
        Total& total = totals[method];
        ++total.count;
        total.base += sale.revenue;
        const Json usd = sale.row->value("total_usd", Json());
        // One sale without a dollar amount empties the sum for its method, so that a part is not
        // shown as the whole.
        if (total.paid && !usd.is_null())
            *total.paid += decimalFromJson(usd);
        else
            total.paid.reset();
    }
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        return totals[a].base > totals[b].base;
    });
    Json rows = Json::array();
    for (const std::string& method : order) {
        const Total& total = totals[method];
        const bool dollars = method == "usd_cash" || method == "usd_zelle";
        Json row{{"method", method}, {"sales_count", total.count}, {"revenue_base", number(total.base)}};
        if (dollars) {
            row["currency"] = "USD";
            row["paid_in_currency"] = total.paid ? number(*total.paid) : Json();
        } else if (method == "eur") {
            // The sum gathered above is in dollars, so no amount in euros can be given and the
            // field is null.
            row["currency"] = "EUR";
            row["paid_in_currency"] = nullptr;
        } else {
            // Every other method, an unfamiliar one included, is taken as paid in CUP, where the
            // amount paid is the revenue itself.
            row["currency"] = "CUP";
            row["paid_in_currency"] = number(total.base);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Json sellerProducts(const Json& params, const RequestContext& context) {
    requireAdmin(params, context);
    Window window = windowOf(params, context);
    // For an administrator `windowOf` leaves the seller empty, so the one asked for is set
    // afterwards. An empty one has to be refused here, because `soldIn` would read it as all
    // sellers.
    window.seller = text(params, "p_seller");
    if (window.seller.isEmpty())
        throw RpcError::business(QStringLiteral("SELLER_REQUIRED"));
    Json rows = Json::array();
    for (const ProductTotal& product : byProduct(soldIn(context.backend, window)))
        rows.push_back(Json{{"product_name", sstr(product.name)},
                            {"units", number(product.units)},
                            {"revenue_cup", number(product.revenue)}});
    return rows;
}

} // namespace

QTimeZone businessClockZone(TestBackend& backend, const QString& business) {
    return zoneOf(backend, business);
}

// Nothing here checks who asks, so a caller that answers a user must have done so. No seller is
// set, so the sales of all sellers count.
std::vector<SoldSale> countedSales(TestBackend& backend, const QString& business, const QDateTime& from,
                                   const QDateTime& to) {
    Window window;
    window.business = business;
    window.from = from.toUTC();
    window.to = to.toUTC();
    window.zone = zoneOf(backend, business);
    window.admin = true;
    return soldIn(backend, window);
}

std::map<QString, SellerTotals> salesBySeller(TestBackend& backend, const QString& business,
                                              const QDateTime& from, const QDateTime& to) {
    std::map<QString, SellerTotals> totals;
    for (const SoldSale& sale : countedSales(backend, business, from, to)) {
        const Json seller = sale.row->value("sold_by", Json());
        // A sale without a seller id belongs to no entry, so the totals here can add up to less
        // than `soldFigures` gives for the same bounds.
        if (!seller.is_string())
            continue;
        SellerTotals& total = totals[qstr(seller.get<std::string>())];
        ++total.salesCount;
        total.revenue += sale.revenue;
        for (const SoldLine& line : sale.lines)
            total.units += line.units;
        // As in the reports, one sale of unknown cost leaves the seller without a cost for the
        // whole window.
        if (total.cost && sale.cost)
            *total.cost += *sale.cost;
        else
            total.cost.reset();
        // The table need not be in order of time, so the latest moment is kept by comparison; the
        // first sale always sets it.
        if (!total.lastSaleAt.isValid() || sale.soldAt > total.lastSaleAt)
            total.lastSaleAt = sale.soldAt;
    }
    return totals;
}

SoldFigures soldFigures(TestBackend& backend, const QString& business, const QDateTime& from,
                        const QDateTime& to) {
    SoldFigures figures;
    for (const SoldSale& sale : countedSales(backend, business, from, to)) {
        ++figures.salesCount;
        figures.revenue += sale.revenue;
        for (const SoldLine& line : sale.lines) {
            // Here an unknown cost adds 0 instead of emptying the sum: lines of 40 and "not known"
            // give 40, so the total is a lower figure than was really spent.
            figures.cost += line.cost.value_or(Decimal(0));
            // A line without a product id still adds to revenue and cost but has no key to count
            // its units under.
            if (!line.productId.isEmpty())
                figures.unitsByProduct[line.productId] += line.units;
        }
    }
    return figures;
}

void installReportProcedures(TestBackend& backend) {
    // The report subtracts the expenses, whether or not the expense procedure is there.
    declareExpensesTable(backend);
    // The names listed with each procedure must match those its handler reads, such as
    // "p_granularity" in `salesReport`; rename them in both places.
    backend.registerProcedure(QStringLiteral("sales_report"),
                              ProcedureParams{{"p_business", "p_from", "p_to", "p_granularity"}},
                              salesReport);
    backend.registerProcedure(QStringLiteral("top_products"),
                              ProcedureParams{{"p_business", "p_from", "p_to", "p_limit"}}, topProducts);
    backend.registerProcedure(QStringLiteral("sales_by_category"),
                              ProcedureParams{{"p_business", "p_from", "p_to"}}, salesByCategory);
    backend.registerProcedure(QStringLiteral("sales_by_payment"),
                              ProcedureParams{{"p_business", "p_from", "p_to"}}, salesByPayment);
    backend.registerProcedure(QStringLiteral("seller_products"),
                              ProcedureParams{{"p_business", "p_from", "p_to", "p_seller"}}, sellerProducts);
}

} // namespace verallo
