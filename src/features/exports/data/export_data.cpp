/*
 * Gathers the data of one export and lays it out as a table of headers and typed cells, ready for
 * a file writer. buildTable is the entry point: it waits for the membership, reads what the chosen
 * kind needs and hands the result to that kind's table function. Those table functions do no
 * reading of their own, so they depend only on their arguments. In each of them the cells of a row
 * must follow the order of the headers, because nothing but position ties the two together. The
 * file name is made separately, from the kind, the period and the time of the export.
 */
#include "features/exports/data/export_data.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "core/time/spanish_dates.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_providers.h"
#include "features/reports/data/report_providers.h"
#include "features/sales/data/sale_row.h"
#include "features/sales/data/sales_history.h"
#include "features/team/data/member_names.h"

#include <algorithm>

namespace verallo {

namespace {

constexpr int kTopProductRows = 5;

ExportCell amount(const Decimal& value) {
    return ExportCell::number(value);
}

// Keeps an unknown amount apart from a zero one: no value gives an empty cell, while 0 is written
// as a number.
ExportCell optionalAmount(const std::optional<Decimal>& value) {
    return value ? ExportCell::number(*value) : ExportCell();
}

// A number of an IPV row: a JSON number or a decimal text; 0 when missing or null.
Decimal ipvNumber(const Json& row, const char* key) {
    return Money::parse(fieldOrNull(row, key));
}

// A field without a text gives an empty string, so the row keeps its cell and the later columns do
// not shift.
QString ipvText(const Json& row, const char* key) {
    return jsonTextField(row, key).value_or(QString());
}

// Builds the id-to-name lookup once per table, so that categoryOf need not search the list for
// each product. If an id came twice, emplace would keep the first name.
std::map<QString, QString> categoryNames(const QList<ProductCategory>& categories) {
    std::map<QString, QString> names;
    for (const ProductCategory& category : categories)
        names.emplace(category.id, category.name);
    return names;
}

// A product without a category and one whose category id is not in the list both give a blank
// cell; neither stops the export.
QString categoryOf(const Product& product, const std::map<QString, QString>& names) {
    if (!product.row().categoryId)
        return QString();
    const auto found = names.find(*product.row().categoryId);
    return found == names.end() ? QString() : found->second;
}

// There are two ways to have no cost: no costs were given at all, or this product is missing from
// them. The tables test `costs` themselves to decide on the columns, so within a row an empty
// result means the second.
std::optional<Decimal> costOf(const Product& product,
                              const std::optional<std::map<QString, Decimal>>& costs) {
    if (!costs)
        return std::nullopt;
    const auto found = costs->find(product.id());
    if (found == costs->end())
        return std::nullopt;
    return found->second;
}

// By name, comparing UTF-16 code units: capitals before small letters, accented letters after both.
QList<Product> byName(QList<Product> products) {
    // The sort is stable, so products with the same name keep the order they were read in.
    std::stable_sort(products.begin(), products.end(),
                     [](const Product& a, const Product& b) { return a.name() < b.name(); });
    return products;
}

// Judges the available stock, not the stockQuantity printed in the same row. The test for zero
// comes first because such a product is usually below its minimum too. With a minimum of 5, an
// available 0 gives "Agotado", 5 gives "Stock bajo" and 6 gives "OK".
QString stockState(const Product& product) {
    const Decimal available = product.availableStock();
    if (available <= Decimal(0))
        return QStringLiteral("Agotado");
    if (available <= product.minStock())
        return QStringLiteral("Stock bajo");
    return QStringLiteral("OK");
}

// Names the month once when the week lies inside one month, as in 3 to 9 March 2025. A week such
// as 28 April to 4 May 2025 names both months in short form. Only the last day's year is printed,
// so 29 December 2025 to 4 January 2026 carries 2026.
QString weekPart(const Period& period) {
    const QDate first = period.start();
    const QDate last = period.last();
    if (first.year() == last.year() && first.month() == last.month())
        return QStringLiteral("semana %1-%2 %3 %4")
            .arg(first.day())
            .arg(last.day())
            .arg(spanishMonthName(last.month()))
            .arg(last.year());
    return QStringLiteral("semana %1 %2-%3 %4 %5")
        .arg(first.day())
        .arg(spanishShortMonthName(first.month()))
        .arg(last.day())
        .arg(spanishShortMonthName(last.month()))
        .arg(last.year());
}

QString monthYear(const QDate& day) {
    return spanishMonthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

// The part of a file name that tells one period from another. A month or a year is named from its
// first day; a custom range uses last(), the final day included, rather than the exclusive end.
QString periodPart(const Period& period) {
    switch (period.kind()) {
    case PeriodKind::week:
        return weekPart(period);
    case PeriodKind::month:
        return monthYear(period.start());
    case PeriodKind::year:
        return QString::number(period.start().year());
    case PeriodKind::custom:
        // The dates are written with hyphens because the name later goes through safeExportName,
        // which would replace slashes.
        return period.start().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" a ") +
               period.last().toString(QStringLiteral("dd-MM-yyyy"));
    }
    return QString();
}

// Each phrase ends in a space, since exportFileName puts periodPart directly after it.
QString reportWords(PeriodKind kind) {
    switch (kind) {
    case PeriodKind::week:
        return QStringLiteral("Estadísticas semanales ");
    case PeriodKind::month:
        return QStringLiteral("Estadísticas mensuales ");
    case PeriodKind::year:
        return QStringLiteral("Estadísticas anuales ");
    case PeriodKind::custom:
        return QStringLiteral("Estadísticas ");
    }
    return QString();
}

// Shared by the two product exports, which differ only in the table made at the end. `kind` and
// `membership` are taken by value, so the coroutine has its own copies across its waits; the
// container is held by address and must outlive the task.
QCoro::Task<ExportTable> productTable(ProviderContainer& container, ExportKind kind, Membership membership) {
    ProviderContainer* scope = &container;
    const QString business = membership.businessId();
    // The products as the server has them now: an export of a stale mirror would pass for the current one.
    std::shared_ptr<SyncService> sync = scope->read(syncServiceProvider);
    // Without a sync service the local products cannot be brought up to date, so the export stops
    // here instead of using them as they are.
    if (!sync)
        throw StateError(QStringLiteral("SYNC_NOT_AVAILABLE"));
    co_await sync->refresh(kProductsRefresh, business);
    const QList<Product> products = co_await readProducts(
        scope->read(databaseProvider), business, scope->read(currentUserIdProvider).value_or(QString()));
    const QList<ProductCategory> categories = co_await scope->readFuture(categoriesProvider).task();
    // Costs are read for an administrator only. For anyone else the optional stays unset, and that
    // is what makes both table functions leave out the cost columns.
    std::optional<std::map<QString, Decimal>> costs;
    if (membership.isAdmin())
        costs = co_await scope->read(productRepositoryProvider)->costs(business);
    co_return kind == ExportKind::products ? productsTable(products, costs, categories)
                                           : inventoryTable(products, costs, categories);
}

} // namespace

// The id and dates are copied into the coroutine, but `client` is a reference and must stay alive
// until the task ends.
QCoro::Task<std::vector<Json>> fetchIpv(BackendClient& client, QString businessId, QDate from, QDate to) {
    // `to` is the day after the last one wanted: for March 2025 the dates are 1 March and 1 April,
    // and the second midnight closes the range without taking in any of April.
    const Json params{{"p_business", sstr(businessId)},
                      {"p_from", sstr(utcIsoText(businessUtc(businessWall(from))))},
                      {"p_to", sstr(utcIsoText(businessUtc(businessWall(to))))}};
    const Json answer = co_await client.rpc(QStringLiteral("ipv_report"), params).timeout(kIpvLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("The answer of \"ipv_report\" is not a list"));
    std::vector<Json> rows;
    rows.reserve(answer.size());
    // One row of the wrong type rejects the whole answer, since a report that silently lacked a
    // product would have wrong totals. ipvTable can then look up fields in every row it gets from
    // here.
    for (const Json& row : answer) {
        if (!row.is_object())
            throw FormatException(QStringLiteral("A row of \"ipv_report\" is not an object"));
        rows.push_back(row);
    }
    co_return rows;
}

// Copies the server's figures, apart from the "Total" column and the last row, which are worked
// out here.
ExportTable ipvTable(const std::vector<Json>& rows) {
    ExportTable table{QStringLiteral("IPV"),
                      {QStringLiteral("Producto"), QStringLiteral("UM"), QStringLiteral("Precio CUP"),
                       QStringLiteral("Costo unit."), QStringLiteral("Existencia inicial"),
                       QStringLiteral("Entradas"), QStringLiteral("Total"), QStringLiteral("Ventas"),
                       QStringLiteral("Ajustes"), QStringLiteral("Merma"), QStringLiteral("Existencia final"),
                       QStringLiteral("Importe CUP"), QStringLiteral("Costo de ventas"),
                       QStringLiteral("Costo de merma"), QStringLiteral("Valor final (costo)")},
                      {}};
    Decimal revenue, salesCost, wasteCost, finalCost;
    for (const Json& row : rows) {
        // The figures used twice are parsed once into locals, so the printed cell and the sum that
        // uses it come from the same value.
        const Decimal initial = ipvNumber(row, "initial_qty");
        const Decimal entries = ipvNumber(row, "entries_qty");
        const Decimal rowRevenue = ipvNumber(row, "revenue_cup");
        const Decimal rowSalesCost = ipvNumber(row, "sales_cost_cup");
        const Decimal rowWasteCost = ipvNumber(row, "waste_cost_cup");
        const Decimal rowFinalCost = ipvNumber(row, "final_cost_cup");
        // "Total" is the opening stock plus the entries, before sales, adjustments and waste: 10
        // and 5 give 15. The final quantity is the server's own and is not recomputed from the
        // other columns.
        table.rows.append({ipvText(row, "name"), ipvText(row, "unit"), amount(ipvNumber(row, "price_cup")),
                           amount(ipvNumber(row, "cost_cup")), amount(initial), amount(entries),
                           amount(initial + entries), amount(ipvNumber(row, "sales_qty")),
                           amount(ipvNumber(row, "adjust_qty")), amount(ipvNumber(row, "waste_qty")),
                           amount(ipvNumber(row, "final_qty")), amount(rowRevenue), amount(rowSalesCost),
                           amount(rowWasteCost), amount(rowFinalCost)});
        revenue += rowRevenue;
        salesCost += rowSalesCost;
        wasteCost += rowWasteCost;
        finalCost += rowFinalCost;
    }
    if (!rows.empty()) {
        // The label, ten empty cells and four sums make 15 cells, one per header. The blanks span
        // "UM" to "Existencia final", so a column added or removed in that stretch must change the
        // 10 as well, or the sums land under the wrong headers.
        ExportRow total{QStringLiteral("TOTAL")};
        for (int i = 0; i < 10; ++i)
            total.append(ExportCell());
        total << amount(revenue) << amount(salesCost) << amount(wasteCost) << amount(finalCost);
        table.rows.append(std::move(total));
    }
    return table;
}

// Flattens each sale into one row per item, repeating the sale's number, date, seller and state so
// that a row can be filtered or sorted on its own. Cancelled and undone sales keep their rows and
// amounts; only the "Estado" column tells them apart.
ExportTable salesTable(const std::vector<Json>& sales, const std::map<QString, QString>& memberNames) {
    ExportTable table{QStringLiteral("Ventas"),
                      {QStringLiteral("N.º venta"), QStringLiteral("Fecha"), QStringLiteral("Vendedor"),
                       QStringLiteral("Estado"), QStringLiteral("Producto"), QStringLiteral("Cantidad"),
                       QStringLiteral("Devuelto"), QStringLiteral("Precio CUP"),
                       QStringLiteral("Total línea CUP"), QStringLiteral("Total venta CUP"),
                       QStringLiteral("Equivalente USD"), QStringLiteral("Tasa CUP/USD"),
                       QStringLiteral("Fuente tasa"), QStringLiteral("Método de pago"),
                       QStringLiteral("Cobro"), QStringLiteral("Observaciones")},
                      {}};
    // Room for two items per sale is only a starting guess; the list grows when there are more.
    table.rows.reserve(qsizetype(sales.size()) * 2);
    // The input runs from newest to oldest, so walking it backwards gives oldest first without a
    // sort.
    for (auto it = sales.rbegin(); it != sales.rend(); ++it) {
        const SaleRow sale = SaleRow::fromJson(*it);
        const ExportCell number = sale.number ? ExportCell(qint64(*sale.number)) : ExportCell();
        // The period is counted on the business clock: its sales are dated on it too, so that none seems
        // to fall outside it on a device in another zone.
        const ExportCell soldAt(toBusinessWall(sale.soldAt));
        // A seller who is not in the map leaves the cell blank instead of showing a raw user id.
        const auto name = memberNames.find(sale.soldBy);
        const QString seller = name == memberNames.end() ? QString() : name->second;
        // Cancelled is tested first, so a sale that carries both marks is shown as "Anulada".
        const QString state = sale.cancelled ? QStringLiteral("Anulada")
                              : sale.undone  ? QStringLiteral("Deshecha")
                                             : QStringLiteral("Completada");
        // Read from the raw JSON row, unlike the other fields, which come from the parsed SaleRow.
        // No source gives a blank; "manual" has its own label and any other text gets the second
        // one.
        const std::optional<QString> source = jsonTextField(*it, "exchange_rate_source");
        const QString sourceText = !source                              ? QString()
                                   : *source == QLatin1String("manual") ? QStringLiteral("Manual")
                                                                        : QStringLiteral("elTOQUE");
        const QString method = methodLabel(sale.paymentMethod);
        const QString collection =
            sale.paymentPending ? QStringLiteral("Pendiente") : QStringLiteral("Cobrada");
        // Marks the sale's first item row, the only one to carry the sale's total, dollar amount
        // and rate. A sale of 300 with three items would otherwise add up to 900 in the "Total
        // venta CUP" column.
        bool first = true;
        for (const SaleItemRow& item : sale.items) {
            table.rows.append({number, soldAt, seller, state, item.name, amount(item.quantity),
                               amount(item.returned), amount(item.unitPrice), amount(item.lineTotal),
                               first ? amount(sale.total) : ExportCell(),
                               first ? optionalAmount(sale.totalUsd) : ExportCell(),
                               first ? optionalAmount(sale.rate) : ExportCell(), sourceText, method,
                               collection, sale.notes});
            first = false;
        }
    }
    return table;
}

// Gives eight columns, or nine with costs. The cost header and the cost cell are each added under
// the same test and at the same place, between the price and the stock; moving one means moving
// the other.
ExportTable productsTable(QList<Product> products, const std::optional<std::map<QString, Decimal>>& costs,
                          const QList<ProductCategory>& categories) {
    ExportTable table{QStringLiteral("Productos"),
                      {QStringLiteral("Nombre"), QStringLiteral("Código"), QStringLiteral("Categoría"),
                       QStringLiteral("Unidad"), QStringLiteral("Precio CUP")},
                      {}};
    if (costs)
        table.headers << QStringLiteral("Costo CUP");
    table.headers << QStringLiteral("Existencias") << QStringLiteral("Stock mínimo")
                  << QStringLiteral("Activo");
    const std::map<QString, QString> names = categoryNames(categories);
    for (const Product& product : byName(std::move(products))) {
        const LocalProduct& row = product.row();
        ExportRow cells{row.name, row.sku.value_or(QString()), categoryOf(product, names), row.unit,
                        amount(row.priceCup)};
        if (costs)
            cells << optionalAmount(costOf(product, costs));
        cells << amount(row.stockQuantity) << amount(row.minStock)
              << QString(row.isActive ? QStringLiteral("Sí") : QStringLiteral("No"));
        table.rows.append(std::move(cells));
    }
    return table;
}

// Gives six columns, or eight with costs, which come last here. Inactive products are skipped,
// whereas productsTable lists them with "No" under "Activo".
ExportTable inventoryTable(QList<Product> products, const std::optional<std::map<QString, Decimal>>& costs,
                           const QList<ProductCategory>& categories) {
    ExportTable table{QStringLiteral("Inventario"),
                      {QStringLiteral("Producto"), QStringLiteral("Categoría"), QStringLiteral("Unidad"),
                       QStringLiteral("Existencias"), QStringLiteral("Stock mínimo"),
                       QStringLiteral("Estado")},
                      {}};
    if (costs)
        table.headers << QStringLiteral("Costo CUP") << QStringLiteral("Valor a costo CUP");
    const std::map<QString, QString> names = categoryNames(categories);
    for (const Product& product : byName(std::move(products))) {
        const LocalProduct& row = product.row();
        if (!row.isActive)
            continue;
        ExportRow cells{row.name,
                        categoryOf(product, names),
                        row.unit,
                        amount(row.stockQuantity),
                        amount(row.minStock),
                        stockState(product)};
        if (costs) {
            // The value is the unit cost times the stock, rounded after the multiplication: 2.50
            // by 4 gives 10. A product with no known cost leaves both cells empty, because a 0
            // would read as stock worth nothing.
            const std::optional<Decimal> cost = costOf(product, costs);
            cells << optionalAmount(cost)
                  << optionalAmount(cost ? std::optional(Money::round(*cost * row.stockQuantity))
                                         : std::nullopt);
        }
        table.rows.append(std::move(cells));
    }
    return table;
}

// Each amount stays in the expense's own currency, named in the next column. Nothing is converted
// or summed, as one list may mix currencies. The date is written as year-month-day text, which
// sorts correctly even as plain text.
ExportTable expensesTable(const QList<Expense>& expenses) {
    ExportTable table{QStringLiteral("Gastos"),
                      {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Categoría"),
                       QStringLiteral("Importe"), QStringLiteral("Moneda"), QStringLiteral("Observaciones")},
                      {}};
    for (auto it = expenses.crbegin(); it != expenses.crend(); ++it)
        table.rows.append({it->date.toString(QStringLiteral("yyyy-MM-dd")), it->description,
                           ExpenseCategory::of(it->category).label, amount(it->amount), it->currency,
                           it->notes.value_or(QString())});
    return table;
}

// Lists figures as label and value pairs. The profit rows are inserted before the previous
// period's sales, so the position of later rows depends on hasProfit().
ExportTable reportTable(const PeriodReport& report) {
    const ReportTotals& totals = report.current;
    ExportTable table{
        QStringLiteral("Reporte"), {QStringLiteral("Concepto"), QStringLiteral("Importe CUP")}, {}};
    table.rows = {{QStringLiteral("Ventas (sin anuladas)"), amount(totals.revenue())},
                  {QStringLiteral("Número de ventas"), ExportCell(totals.salesCount())},
                  {QStringLiteral("Promedio por venta"), amount(totals.average())},
                  {QStringLiteral("Unidades vendidas"), amount(totals.units())},
                  {QStringLiteral("Cobrado"), amount(totals.collected())},
                  {QStringLiteral("Pendiente de cobro"), amount(totals.pending())}};
    if (totals.hasProfit()) {
        // A figure the server did not give stays an empty cell: the rest of the report still holds.
        table.rows.append({QStringLiteral("Costo de los productos"), optionalAmount(totals.cost())});
        table.rows.append({QStringLiteral("Ganancia bruta"), optionalAmount(totals.grossProfit())});
        table.rows.append({QStringLiteral("Gastos (CUP)"), optionalAmount(totals.expenses())});
        table.rows.append({QStringLiteral("Ganancia neta estimada"), optionalAmount(totals.netProfit())});
    }
    table.rows.append({QStringLiteral("Ventas del período anterior"), amount(report.previous.revenue())});
    // Takes the best sellers in the order the report gives them, without sorting, and stops early
    // when there are fewer than five. The index starts at 0, so the first label reads "1.º".
    for (qsizetype i = 0; i < report.topProducts.size() && i < kTopProductRows; ++i) {
        const TopProduct& top = report.topProducts[i];
        table.rows.append({QString::number(i + 1) + QStringLiteral(".º más vendido: ") + top.name +
                               QStringLiteral(" (") + Money::qty(top.units) + QStringLiteral(" u.)"),
                           amount(top.revenueCup)});
    }
    return table;
}

// The period is ignored for products and inventory. The container is held by address across the
// waits, so it must outlive the task.
QCoro::Task<ExportTable> buildTable(ProviderContainer& container, ExportKind kind, Period period) {
    ProviderContainer* scope = &container;
    const std::optional<Membership> membership = co_await scope->readFuture(membershipProvider).task();
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    BackendClient* client = scope->read(backendProvider);
    const QString business = membership->businessId();
    switch (kind) {
    case ExportKind::sales: {
        const std::map<QString, QString> names = co_await scope->readFuture(memberNamesProvider).task();
        // Every sale of the period: a busy year has more than the history's 10,000.
        const std::vector<Json> sales = co_await fetchSales(
            *client, business, HistoryFilter{period.start(), period.end(), std::nullopt}, kAllSalesPages);
        co_return salesTable(sales, names);
    }
    case ExportKind::products:
    case ExportKind::inventory:
        // Passes on the membership already awaited above, so the business read and the decision
        // about costs rest on the same one.
        co_return co_await productTable(*scope, kind, *membership);
    case ExportKind::expenses:
        co_return expensesTable(co_await fetchExpenses(*client, business, period));
    case ExportKind::report:
        co_return reportTable(co_await fetchPeriodReport(*client, business, period));
    case ExportKind::ipv:
        // Passes end(), the exclusive bound fetchIpv expects; last() would drop the final day.
        co_return ipvTable(co_await fetchIpv(*client, business, period.start(), period.end()));
    }
    // Reached only by a value outside the enumerators; failing is better than handing over an
    // empty table as if it were an export.
    throw StateError(QStringLiteral("UNKNOWN_EXPORT"));
}

// Products and inventory are named by the month of `now`, because they show the present state and
// not the period's. The result goes through safeExportName as a last step, whatever the parts
// contained.
QString exportFileName(ExportKind kind, const Period& period, const QDateTime& now) {
    QString name;
    switch (kind) {
    case ExportKind::sales:
        name = QStringLiteral("Ventas ") + periodPart(period);
        break;
    case ExportKind::products:
        name = QStringLiteral("Productos del negocio ") + monthYear(now.date());
        break;
    case ExportKind::inventory:
        name = QStringLiteral("Inventario ") + monthYear(now.date());
        break;
    case ExportKind::expenses:
        name = QStringLiteral("Gastos ") + periodPart(period);
        break;
    case ExportKind::report:
        name = reportWords(period.kind()) + periodPart(period);
        break;
    case ExportKind::ipv:
        name = QStringLiteral("IPV ") + periodPart(period);
        break;
    }
    return safeExportName(name);
}

// Replaces characters first and trims afterwards. " ..Ventas 3/9." becomes " ..Ventas 3-9.", loses
// its first three characters and then the final dot, and ends as "Ventas 3-9". A character stored
// as two UTF-16 units, such as an emoji, becomes two hyphens.
QString safeExportName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool kept =
            c.isLetterOrNumber() || c == QLatin1Char(' ') || QStringLiteral(".,-_()").contains(c);
        safe += kept ? c : QLatin1Char('-');
    }
    // A leading dot hides the file; blanks at either end are lost on some systems.
    qsizetype start = 0;
    while (start < safe.size() && (safe[start] == QLatin1Char('.') || safe[start] == QLatin1Char(' ')))
        ++start;
    safe = safe.mid(start).trimmed();
    // Windows drops trailing dots from file names, and the caller adds a dot and the extension,
    // which would otherwise make a double dot.
    while (safe.endsWith(QLatin1Char('.')))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("export") : safe;
}

} // namespace verallo
