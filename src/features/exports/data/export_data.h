#pragma once

#include "core/async/timeout.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "features/expenses/data/expense.h"
#include "features/exports/data/export_kinds.h"
#include "features/exports/data/export_table.h"
#include "features/products/data/product.h"
#include "features/reports/data/period.h"
#include "features/reports/data/report_data.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace verallo {

class BackendClient;
class ProviderContainer;

// "ipv_report" may take this long.
inline constexpr Millis kIpvLimit{30000};

// The daily point-of-sale report of the business's days [from, to): "ipv_report" with p_business and the
// UTC instants of the two midnights of the business clock; one row per product, as the server sent them.
// FormatException when the answer is not a list of objects; other failures reach the caller.
QCoro::Task<std::vector<Json>> fetchIpv(BackendClient& client, QString businessId, QDate from, QDate to);

// "IPV": one row per report row in its order, its 15 columns, and with at least one row a last "TOTAL" row
// summing the four amounts at the end. A missing number reads as 0; one that is not a number raises
// FormatException.
ExportTable ipvTable(const std::vector<Json>& rows);

// "Ventas": one row per item of the sales read newest first (`sales`), oldest sale first; the sale's three
// amounts only on its first item's row. "Fecha" is the sale's time on the business clock, the clock its
// period is counted on. `memberNames`: user id to name. FormatException for a row that does not read.
ExportTable salesTable(const std::vector<Json>& sales, const std::map<QString, QString>& memberNames);

// "Productos" (every product) and "Inventario" (the active ones), sorted by name in code-unit order; the
// cost columns only with `costs` (an administrator's), a product missing from them with empty cost cells.
// `categories`: the business's, for their names.
ExportTable productsTable(QList<Product> products, const std::optional<std::map<QString, Decimal>>& costs,
                          const QList<ProductCategory>& categories);
ExportTable inventoryTable(QList<Product> products, const std::optional<std::map<QString, Decimal>>& costs,
                           const QList<ProductCategory>& categories);

// "Gastos" of the expenses read newest first, oldest first.
ExportTable expensesTable(const QList<Expense>& expenses);

// "Reporte": the period's figures in seven rows, or eleven when the totals carry a gross profit (a cost,
// expense or net figure the server left out is an empty cell), then up to five best sellers.
ExportTable reportTable(const PeriodReport& report);

// The table of `kind` for `period` (products and inventory as they stand now) for the current member.
// Waits for the membership (StateError "NOT_A_MEMBER" without one). Products and inventory first bring the
// local mirror up to date and fail when that fails. Every other failure of a read reaches the caller as it
// came; nothing is kept or retried.
QCoro::Task<ExportTable> buildTable(ProviderContainer& container, ExportKind kind, Period period);

// The file's name, without its extension, of an export of `kind` for `period` made at `now` (local time):
// "Ventas marzo 2025", "Productos del negocio marzo 2025", "Estadísticas semanales semana 3-9 marzo 2025".
QString exportFileName(ExportKind kind, const Period& period, const QDateTime& now);

// `name` made a plain file name: every character but letters, digits, spaces and ". , - _ ( )" becomes "-"
// (so no separator, drive colon, wildcard or control character is left), no leading dots or blanks; "export"
// when nothing is left.
QString safeExportName(const QString& name);

} // namespace verallo
