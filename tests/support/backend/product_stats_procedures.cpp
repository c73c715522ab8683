/*
 * Computes four sales reports from the backend's in-memory tables and answers them as JSON. Each
 * report turns its parameters into a span of time, has countedSales pick the sales inside it, and
 * adds their lines up in Decimal sums that become numbers only when the rows are built. Days,
 * weeks and months are cut on the business's own clock, so calendar dates pass through midnight to
 * become UTC instants, and sale instants are turned back into local dates before grouping.
 * Registration ties the reports to their procedure names. A separate seeding function adds sales
 * at tier prices, which quantityTierStats then recognises by price.
 */
#include "support/backend/product_stats_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/demo_shop.h"
#include "support/backend/procedure_support.h"
#include "support/backend/report_procedures.h"
#include "support/backend/sale_change_procedures.h"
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

enum class Unit { Day, Week, Month, Year };

// Any value but these four ends the request with INVALID_UNIT, so the date helpers below only ever
// receive a known unit.
Unit unitOf(const Json& params) {
    const QString unit = text(params, "p_unit");
    if (unit == QLatin1String("day"))
        return Unit::Day;
    if (unit == QLatin1String("week"))
        return Unit::Week;
    if (unit == QLatin1String("month"))
        return Unit::Month;
    if (unit == QLatin1String("year"))
        return Unit::Year;
    throw RpcError::business(QStringLiteral("INVALID_UNIT"));
}

// The first day of the unit that holds `day`.
QDate unitStart(Unit unit, const QDate& day) {
    switch (unit) {
    case Unit::Day:
        return day;
    case Unit::Week:
        // Qt numbers weekdays from 1 for Monday to 7 for Sunday, so Monday moves by 0 days and
        // Sunday by 1 - 7 = -6, back to the Monday of the same week.
        return day.addDays(1 - day.dayOfWeek());
    case Unit::Month:
        return QDate(day.year(), day.month(), 1);
    case Unit::Year:
        return QDate(day.year(), 1, 1);
    }
    return day;
}

// Moves a unit's first day by whole units, backwards when `by` is negative. `start` should come
// from unitStart: addMonths shortens a day the target month lacks, so the 31st of January plus one
// month would land at the end of February.
QDate unitAfter(Unit unit, const QDate& start, int by = 1) {
    switch (unit) {
    case Unit::Day:
        return start.addDays(by);
    case Unit::Week:
        return start.addDays(7 * by);
    case Unit::Month:
        return start.addMonths(by);
    case Unit::Year:
        return start.addYears(by);
    }
    return start;
}

// Turns a calendar day of the business into the instant it begins, for use as a bound on sale
// times. At an offset of -05:00, the day begins at 05:00 UTC.
QDateTime midnight(const QDate& day, const QTimeZone& zone) {
    return QDateTime(day, QTime(0, 0), zone).toUTC();
}

// "2026-12-14T00:00:00-05:00": the day's midnight on the business's clock, with its offset.
std::string zonedMidnight(const QDate& day, const QTimeZone& zone) {
    const QDateTime instant = midnight(day, zone);
    // The offset is asked for at this very instant, not once per zone, so periods on either side
    // of a daylight saving change each carry their own. An offset of -18000 seconds gives -300
    // minutes, split below into "-", "05" and "00".
    const int offset = zone.offsetFromUtc(instant) / 60;
    const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const int minutes = std::abs(offset);
    return sstr(instant.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + sign +
                QStringLiteral("%1:%2")
                    .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                    .arg(minutes % 60, 2, 10, QLatin1Char('0')));
}

// Running sums for one product, period or tier. Profit is not stored: each report derives it as
// revenue less cost when it writes the row.
struct Figures {
    Decimal units, revenue, cost;
};

// A line without a known cost adds 0 to the cost, so its whole revenue shows up as profit.
void add(Figures& figures, const SoldLine& line) {
    figures.units += line.units;
    figures.revenue += line.revenue;
    figures.cost += line.cost.value_or(Decimal(0));
}

Json productRanking(const Json& params, const RequestContext& context) {
    const QString business = text(params, "p_business");
    const Unit unit = unitOf(params);
    TestBackend& backend = context.backend;
    const QTimeZone zone = businessClockZone(backend, business);
    // The current unit is chosen by the date on the business's clock; near midnight the UTC date
    // could already belong to the next day, week, month or year.
    const QDate first = unitStart(unit, backend.clock().now().toTimeZone(zone).date());
    std::map<QString, Figures> totals;
    std::vector<QString> order;
    for (const SoldSale& sale :
         countedSales(backend, business, midnight(first, zone), midnight(unitAfter(unit, first), zone)))
        for (const SoldLine& line : sale.lines) {
            // Lines that name no product cannot be ranked, so their revenue is left out of the
            // list.
            if (line.productId.isEmpty())
                continue;
            // Must run before totals[...] below, which creates the entry; after it, count would
            // always find the product and nothing would enter `order`.
            if (!totals.count(line.productId))
                order.push_back(line.productId);
            add(totals[line.productId], line);
        }
    // The sort is stable, so products with equal revenue stay in the order in which their first
    // line was met.
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        return totals[a].revenue > totals[b].revenue;
    });
    Json rows = Json::array();
    for (const QString& id : order) {
        // The product may no longer have a row although its sales remain. It keeps its place in
        // the ranking, with an empty name and a null unit.
        const Json* product = productRow(backend, business, id);
        const Figures& figures = totals[id];
        rows.push_back(Json{{"product_id", sstr(id)},
                            {"name", product ? product->value("name", Json("")) : Json("")},
                            {"quantity", number(figures.units)},
                            {"unit", product ? product->value("unit", Json()) : Json()},
                            {"revenue_cup", number(figures.revenue)},
                            {"profit_cup", number(figures.revenue - figures.cost)}});
    }
    return rows;
}

Json productStats(const Json& params, const RequestContext& context) {
    const QString business = text(params, "p_business");
    const QString productId = text(params, "p_product");
    const Unit unit = unitOf(params);
    const Json periods = params.value("p_periods", Json());
    // The type is tested first, because get<int> throws on a string or null and would cut 2.5 down
    // to 2.
    if (!periods.is_number_integer() || periods.get<int>() < 1 || periods.get<int>() > 60)
        throw RpcError::business(QStringLiteral("INVALID_PERIODS"));
    TestBackend& backend = context.backend;
    if (!productRow(backend, business, productId))
        throw RpcError::business(QStringLiteral("PRODUCT_NOT_FOUND"), 404);
    const QTimeZone zone = businessClockZone(backend, business);
    const QDate current = unitStart(unit, backend.clock().now().toTimeZone(zone).date());
    const int count = periods.get<int>();
    // The current unit is one of the `count`, hence 1 - count: with 3 months and a current month
    // of March, it goes back 2 months to January.
    const QDate first = unitAfter(unit, current, 1 - count);
    std::vector<QDate> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back(unitAfter(unit, first, i));
    // One slot for each start, at the same index. Periods without sales keep their zero figures
    // and still get a row, so the answer has exactly p_periods entries.
    std::vector<Figures> figures(starts.size());
    for (const SoldSale& sale :
         countedSales(backend, business, midnight(first, zone), midnight(unitAfter(unit, current), zone))) {
        const QDate day = sale.soldAt.toTimeZone(zone).date();
        // Finds the first start after the sale's day; the period holding the day is the one before
        // it. With starts in January, February and March, a sale on February 10 finds March at
        // index 2 and is added to index 1.
        const auto at = std::upper_bound(starts.begin(), starts.end(), day);
        // A day before the first start has no period, and the index computed below would wrap
        // round to a huge size_t.
        if (at == starts.begin())
            continue;
        for (const SoldLine& line : sale.lines)
            if (line.productId == productId)
                add(figures[size_t(at - starts.begin() - 1)], line);
    }
    Json rows = Json::array();
    for (size_t i = 0; i < starts.size(); ++i)
        rows.push_back(Json{{"period_start", zonedMidnight(starts[i], zone)},
                            {"quantity", number(figures[i].units)},
                            {"revenue_cup", number(figures[i].revenue)},
                            {"profit_cup", number(figures[i].revenue - figures[i].cost)}});
    return rows;
}

Json quantityTierStats(const Json& params, const RequestContext& context) {
    const QString business = text(params, "p_business");
    const auto [from, to] = periodParams(params);
    TestBackend& backend = context.backend;
    // A product's price list and its sums. `prices` and `figures` run in parallel: index 0 is the
    // normal price, the others the tiers.
    struct Tiered {
        std::string name;
        // The normal price first, then each tier by its minimum.
        std::vector<std::pair<Decimal, Decimal>> prices;
        std::vector<Figures> figures;
    };
    std::map<std::string, Tiered> products;
    for (const Json& product : backend.table(QStringLiteral("products"))) {
        const Json tiers = product.value("price_tiers", Json::array());
        if (product.value("business_id", Json()) != sstr(business) || !tiers.is_array() || tiers.empty())
            continue;
        Tiered tiered{
            product.value("name", std::string()), {{Decimal(0), amountAt(product, "price_cup")}}, {}};
        for (const Json& tier : tiers)
            tiered.prices.emplace_back(amountAt(tier, "min_quantity"), amountAt(tier, "unit_price_cup"));
        // Sorting begins after the first entry so that the normal price stays at index 0, which
        // the matching below falls back on.
        std::stable_sort(tiered.prices.begin() + 1, tiered.prices.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Sized only once all the tiers are in, so that each price has its sums.
        tiered.figures.resize(tiered.prices.size());
        products.emplace(product.value("id", std::string()), std::move(tiered));
    }
    for (const SoldSale& sale : countedSales(backend, business, from, to))
        for (const SoldLine& line : sale.lines) {
            const auto found = products.find(sstr(line.productId));
            if (found == products.end())
                continue;
            Tiered& product = found->second;
            // A line is matched by its unit price, not its quantity, against the prices the
            // product has now. With a normal price of 100 and tiers at 90 and 80, a line at 80
            // goes to index 2 and one at 95 stays at 0. If two tiers share a price, the one with
            // the higher minimum takes the line.
            size_t at = 0;
            for (size_t i = 1; i < product.prices.size(); ++i)
                if (product.prices[i].second == line.unitPrice)
                    at = i;
            add(product.figures[at], line);
        }
    // The pointers lead into `products`, which must not change from here on. Its order by id
    // decides between products of the same name, since the sort is stable.
    std::vector<const Tiered*> sorted;
    for (const auto& [id, product] : products)
        sorted.push_back(&product);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Tiered* a, const Tiered* b) { return a->name < b->name; });
    Json rows = Json::array();
    for (const Tiered* product : sorted) {
        Json tiers = Json::array();
        for (size_t i = 0; i < product->prices.size(); ++i) {
            const Figures& figures = product->figures[i];
            tiers.push_back(Json{{"min_quantity", number(product->prices[i].first)},
                                 {"unit_price_cup", number(product->prices[i].second)},
                                 {"units", number(figures.units)},
                                 {"revenue_cup", number(figures.revenue)},
                                 {"profit_cup", number(figures.revenue - figures.cost)}});
        }
        rows.push_back(Json{{"name", product->name}, {"tiers", std::move(tiers)}});
    }
    return rows;
}

// The currency a payment method is settled in; any code not listed counts as CUP.
std::string currencyOf(const std::string& method) {
    if (method == "usd_cash" || method == "usd_zelle")
        return "USD";
    if (method == "eur")
        return "EUR";
    return "CUP";
}

Json monthlySummary(const Json& params, const RequestContext& context) {
    const QString business = text(params, "p_business");
    const Json year = params.value("p_year", Json());
    const Json month = params.value("p_month", Json());
    // The integer checks come first so that get<int> is not called on another type. With year and
    // month in range, the QDate below is always valid.
    if (!year.is_number_integer() || !month.is_number_integer() || year.get<int>() < 2000 ||
        year.get<int>() > 2100 || month.get<int>() < 1 || month.get<int>() > 12)
        throw RpcError::business(QStringLiteral("INVALID_PERIOD"));
    TestBackend& backend = context.backend;
    const QTimeZone zone = businessClockZone(backend, business);
    const QDate first(year.get<int>(), month.get<int>(), 1);
    const QDate end = first.addMonths(1);
    int salesCount = 0, pendingCount = 0;
    Decimal revenue, cost, returns, discounts, pending;
    std::map<QDate, Decimal> days;
    struct Method {
        int sales = 0;
        Decimal paid, revenue;
    };
    std::map<std::string, Method> methods;
    std::vector<std::string> methodOrder;
    std::map<QDate, std::pair<int, Decimal>> weeks;
    for (const SoldSale& sale : countedSales(backend, business, midnight(first, zone), midnight(end, zone))) {
        // A sale's revenue is already less its returns, so the gap to its stored total is what
        // came back: a total of 500 with revenue 450 adds 50. Pending sales count here and in the
        // discounts, as both sums come before the check below.
        returns += amountAt(*sale.row, "total_cup") - sale.revenue;
        discounts += amountAt(*sale.row, "discount_cup");
        // A sale still to be collected leaves the loop here, so it reaches neither revenue and
        // cost nor the day, method and week figures.
        if (sale.row->value("payment_status", Json()) == "pending") {
            ++pendingCount;
            pending += sale.revenue;
            continue;
        }
        ++salesCount;
        revenue += sale.revenue;
        for (const SoldLine& line : sale.lines)
            cost += line.cost.value_or(Decimal(0));
        const QDate day = sale.soldAt.toTimeZone(zone).date();
        days[day] += sale.revenue;
        const std::string code = sale.row->value("payment_method", std::string("cup_cash"));
        // As in the ranking, the code is noted before methods[code] creates its entry.
        if (!methods.count(code))
            methodOrder.push_back(code);
        Method& method = methods[code];
        ++method.sales;
        method.revenue += sale.revenue;
        const Json usd = sale.row->value("total_usd", Json());
        method.paid += currencyOf(code) == "CUP" ? sale.revenue
                       : usd.is_null()           ? Decimal(0)
                                                 : decimalFromJson(usd);
        // The week is keyed by its Monday but never by a day before the month. If the month begins
        // on a Wednesday, a sale on Friday the 3rd has its Monday in the previous month and is
        // filed under the 1st.
        const QDate week = std::max(first, day.addDays(1 - day.dayOfWeek()));
        ++weeks[week].first;
        weeks[week].second += sale.revenue;
    }
    Decimal expensesCup, expensesUsd;
    for (const Json& expense : backend.table(QStringLiteral("expenses"))) {
        if (expense.value("business_id", Json()) != sstr(business))
            continue;
        // Expenses carry a plain date, so it is compared with the month's days directly, without
        // the time zone. A missing or unreadable date leaves the expense out.
        const QDate day = QDate::fromString(qstr(expense.value("expense_date", std::string())), Qt::ISODate);
        if (!day.isValid() || day < first || day >= end)
            continue;
        if (expense.value("currency", Json()) == "USD")
            expensesUsd += amountAt(expense, "amount");
        else if (expense.value("category", Json()) != "mercancia")
            expensesCup += amountAt(expense, "amount");
    }
    Decimal waste;
    for (const Json& movement : backend.table(QStringLiteral("inventory_movements"))) {
        if (movement.value("business_id", Json()) != sstr(business) ||
            movement.value("movement_type", Json()) != "loss")
            continue;
        const QDateTime when = instantOf(movement.value("created_at", Json()));
        if (!when.isValid() || when < midnight(first, zone) || when >= midnight(end, zone))
            continue;
        const Json* product =
            productRow(backend, business, qstr(movement.value("product_id", std::string())));
        // Losses have a negative delta, so subtracting makes the waste positive: -3 units at a
        // cost of 20 give -60 and add 60. Each movement is rounded to 2 decimals before it is
        // added, at the cost the product has now.
        if (product)
            waste -= (amountAt(movement, "quantity_delta") * amountAt(*product, "cost_cup")).round(2);
    }
    std::stable_sort(methodOrder.begin(), methodOrder.end(), [&](const std::string& a, const std::string& b) {
        return methods[a].revenue > methods[b].revenue;
    });
    Json byMethod = Json::array();
    for (const std::string& code : methodOrder) {
        const Method& method = methods[code];
        byMethod.push_back(Json{{"method", code},
                                {"currency", currencyOf(code)},
                                {"sales", method.sales},
                                {"paid_in_currency", number(method.paid)},
                                {"revenue_cup", number(method.revenue)}});
    }
    Json byWeek = Json::array();
    for (const auto& [start, week] : weeks)
        byWeek.push_back(Json{{"week_start", sstr(start.toString(Qt::ISODate))},
                              {"sales", week.first},
                              {"revenue_cup", number(week.second)}});
    Json bestDay = nullptr;
    std::optional<std::pair<QDate, Decimal>> best;
    // `days` runs in date order and only a strictly greater total replaces the best, so the
    // earliest day wins a tie.
    for (const auto& [day, total] : days)
        if (!best || total > best->second)
            best = std::pair{day, total};
    if (best)
        bestDay =
            Json{{"date", sstr(best->first.toString(Qt::ISODate))}, {"revenue_cup", number(best->second)}};
    // Net is gross less the CUP expenses alone: revenue 1000, cost 600 and expenses 150 give 400
    // gross and 250 net. USD expenses and waste are reported beside it, not subtracted.
    const Decimal gross = revenue - cost;
    return Json{{"year", first.year()},
                {"month", first.month()},
                {"sales_count", salesCount},
                {"revenue_cup", number(revenue)},
                {"cost_cup", number(cost)},
                {"gross_profit_cup", number(gross)},
                {"expenses_cup", number(expensesCup)},
                {"expenses_usd", number(expensesUsd)},
                {"net_cup", number(gross - expensesCup)},
                {"returns_cup", number(returns)},
                {"discounts_cup", number(discounts)},
                {"waste_cost_cup", number(waste)},
                {"pending_cup", number(pending)},
                {"pending_count", pendingCount},
                {"best_day", bestDay},
                {"by_method", byMethod},
                {"by_week", byWeek},
                {"note", pendingCount > 0
                             ? Json("Lo que quedó por cobrar no está en los ingresos: cuenta el mes "
                                    "en que se cobre.")
                             : Json()}};
}

} // namespace

void installProductStatsProcedures(TestBackend& backend) {
    for (const char* table : {"sales", "sale_items", "products", "expenses", "inventory_movements"})
        backend.table(QString::fromLatin1(table));
    // The procedures read their parameters by these same names, so a rename has to be made in both
    // places.
    backend.registerProcedure(QStringLiteral("product_ranking"), ProcedureParams{{"p_business", "p_unit"}},
                              productRanking, Access::Admin);
    backend.registerProcedure(QStringLiteral("product_stats"),
                              ProcedureParams{{"p_business", "p_product", "p_unit", "p_periods"}},
                              productStats, Access::Admin);
    backend.registerProcedure(QStringLiteral("quantity_tier_stats"),
                              ProcedureParams{{"p_business", "p_from", "p_to"}}, quantityTierStats,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("monthly_summary"),
                              ProcedureParams{{"p_business", "p_year", "p_month"}}, monthlySummary,
                              Access::Admin);
}

void seedDemoTierSales(TestBackend& backend, const DemoShop& shop, const QDateTime& now) {
    // Starts from the business's highest sale number, so the added sales continue the numbering
    // instead of repeating it.
    int number = 0;
    for (const Json& sale : backend.table(QStringLiteral("sales")))
        if (sale.value("business_id", Json()) == sstr(shop.businessId))
            number = std::max(number, sale.value("sale_number", 0));
    // Keeps copies, so the loop below does not depend on the tables while addRecordedSale writes
    // to the backend. The filter also guarantees that "price_tiers" exists, which operator[] on a
    // const Json requires.
    std::vector<Json> tiered;
    for (const Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(shop.businessId) &&
            product.value("price_tiers", Json::array()).is_array() &&
            !product.value("price_tiers", Json::array()).empty())
            tiered.push_back(product);
    int back = 1;
    for (const Json& product : tiered)
        for (const Json& tier : product["price_tiers"]) {
            RecordedSale sale;
            sale.businessId = shop.businessId;
            sale.number = ++number;
            sale.soldAt = now.addDays(-back).addSecs(-3 * 3600);
            // Spreads the sales over the past weeks: 1, 4, 7 and so on to 22 days back, then 5, 8
            // and onwards. After the first, the value stays between 3 and 22.
            back = back % 20 + 3;
            sale.soldBy = shop.userId;
            // Sells exactly the tier's minimum at exactly its price, since quantityTierStats
            // recognises a tier by the price alone.
            sale.lines.append({qstr(product.value("name", std::string())), amountAt(tier, "min_quantity"),
                               amountAt(tier, "unit_price_cup"), 0,
                               qstr(product.value("id", std::string()))});
            addRecordedSale(backend, sale);
        }
}

} // namespace verallo
