/*
 * Feeds hand-made sales, products, expenses, report totals and IPV rows to the export table
 * builders and checks the headers, cells and row order that come back, then checks the names given
 * to export files. The small helpers at the top of each group fill in every field a builder's
 * input needs, so a test spells out just the values it is about. Expected values are either whole
 * ExportCell values or, through column, the text a cell shows. Amounts enter as decimal text and
 * are compared after the builder has parsed them, which is why "1350.00" is expected back as the
 * integer 1350.
 */
#include "core/errors.h"
#include "features/exports/data/export_data.h"
#include "support/business_time_guard.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Decodes as UTF-8, so accented literals such as "Ana Pérez" compare equal to the text the
// builders produce.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The name doubles as the id. The line total is not worked out here: the caller passes one that
// fits quantity × price, as in 1.5 × 320 = 480.
Json item(const char* name, const char* quantity, const char* price, const char* total,
          const char* returned = "0") {
    return Json{{"id", name},
                {"product_name_snapshot", name},
                {"quantity", quantity},
                {"returned_quantity", returned},
                {"unit_price_cup_snapshot", price},
                {"line_total_cup", total}};
}

// Starts from a paid, completed cash sale with its optional fields null; tests overwrite single
// keys afterwards. The total stays "0" whatever the items add up to, so a test that looks at it
// must set it.
Json sale(int number, const char* soldAt, Json items) {
    return Json{{"id", "s-" + std::to_string(number)},
                {"sale_number", number},
                {"sold_at", soldAt},
                {"sold_by", "u-ana"},
                {"total_cup", "0"},
                {"discount_cup", "0"},
                {"delivery_fee_cup", nullptr},
                {"total_usd", nullptr},
                {"exchange_rate_value", nullptr},
                {"exchange_rate_source", nullptr},
                {"status", "completed"},
                {"payment_method", "cup_cash"},
                {"payment_status", "paid"},
                {"origin", "online"},
                {"notes", nullptr},
                {"sale_items", std::move(items)}};
}

// Holds a single seller on purpose: any other id, such as "u-gone" below, is a failed lookup.
const std::map<QString, QString> kNames{{u("u-ana"), u("Ana Pérez")}};

TEST(SalesTableTest, EachItemIsARowAndTheSalesAmountsStandOnItsFirstRowOnly) {
    // The three lines add up to 360 + 480 + 560 = 1400 while the sale's total is set to 1350, so
    // the total column can pass only if it is read from the sale and not summed from its items.
    Json three = sale(8, "2026-03-10T15:00:00.000Z",
                      Json::array({item("Cola", "2", "180", "360"), item("Arroz", "1.5", "320", "480", "0.5"),
                                   item("Jabón", "1", "560", "560")}));
    three["total_cup"] = "1350.00";
    three["total_usd"] = "3.86";
    three["exchange_rate_value"] = "350";
    three["exchange_rate_source"] = "eltoque";
    three["payment_method"] = "transferencia";
    three["payment_status"] = "pending";
    three["notes"] = "Entrega en la tarde";
    // Combines the less usual values in one sale: cancelled, sold by someone missing from kNames,
    // and converted at a manual rate, 150 / 300 = 0.5 USD.
    Json cancelled = sale(7, "2026-03-09T15:00:00.000Z", Json::array({item("Agua", "1", "150", "150")}));
    cancelled["status"] = "cancelled";
    cancelled["sold_by"] = "u-gone";
    cancelled["exchange_rate_source"] = "manual";
    cancelled["total_usd"] = "0.5";
    cancelled["exchange_rate_value"] = "300";
    const Json empty = sale(6, "2026-03-08T15:00:00.000Z", Json::array());

    // Newest first, as the server sends them.
    const ExportTable table = salesTable({three, cancelled, empty}, kNames);
    EXPECT_EQ(table.title, u("Ventas"));
    // Fatal, because the row checks below index cells up to 15.
    ASSERT_EQ(table.headers.size(), 16);
    EXPECT_EQ(
        table.headers.join(u("|")),
        u("N.º venta|Fecha|Vendedor|Estado|Producto|Cantidad|Devuelto|Precio CUP|Total línea CUP|"
          "Total venta CUP|Equivalente USD|Tasa CUP/USD|Fuente tasa|Método de pago|Cobro|Observaciones"));
    // The sale without items gives no row; the oldest sale comes first.
    ASSERT_EQ(table.rows.size(), 4);
    // The sales go in as 8, 7, 6. Sale 6 has no items, so the oldest one to show is sale 7 with
    // its single row.
    const ExportRow& agua = table.rows[0];
    EXPECT_EQ(agua[0], ExportCell(qint64(7)));
    // An unknown seller leaves the cell empty; the raw id is not shown in its place.
    EXPECT_EQ(agua[2], ExportCell(QString()));
    EXPECT_EQ(agua[3], ExportCell(u("Anulada")));
    EXPECT_EQ(agua[10], ExportCell(0.5));
    EXPECT_EQ(agua[12], ExportCell(u("Manual")));
    EXPECT_EQ(agua[13], ExportCell(u("CUP en efectivo")));
    // The payment status is independent of the sale's status: a cancelled sale that was paid still
    // reads as collected.
    EXPECT_EQ(agua[14], ExportCell(u("Cobrada")));

    const ExportRow& cola = table.rows[1];
    EXPECT_EQ(cola[9], ExportCell(qint64(1350)));
    EXPECT_EQ(cola[10], ExportCell(3.86));
    EXPECT_EQ(cola[11], ExportCell(qint64(350)));
    // Rows 1 to 3 are the three items of sale 8. What describes the sale is repeated on each of
    // them, so every row can be read or filtered alone.
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        const ExportRow& row = table.rows[r];
        ASSERT_EQ(row.size(), 16);
        EXPECT_EQ(row[0], ExportCell(qint64(8)));
        // Compared with the first row's cell instead of a fixed text, which keeps this test free
        // of any time zone.
        EXPECT_EQ(row[1], cola[1]);
        EXPECT_EQ(row[2], ExportCell(u("Ana Pérez")));
        EXPECT_EQ(row[3], ExportCell(u("Completada")));
        EXPECT_EQ(row[12], ExportCell(u("elTOQUE")));
        EXPECT_EQ(row[13], ExportCell(u("CUP por transferencia")));
        EXPECT_EQ(row[14], ExportCell(u("Pendiente")));
        EXPECT_EQ(row[15], ExportCell(u("Entrega en la tarde")));
        // The total, the USD equivalent and the rate appear once per sale. Repeated on all three
        // rows, a sum of the total column would count 1350 three times and give 4050.
        if (r > 1)
            for (int c : {9, 10, 11})
                EXPECT_TRUE(row[c].isEmpty()) << c;
    }
    // Items keep their order within the sale even though the sales themselves are turned round, so
    // "Arroz" is still the second row of sale 8.
    EXPECT_EQ(table.rows[2][4], ExportCell(u("Arroz")));
    EXPECT_EQ(table.rows[2][5], ExportCell(1.5));
    EXPECT_EQ(table.rows[2][6], ExportCell(0.5));
    // The returned 0.5 has its own column and does not lower the line total, which stays 1.5 × 320
    // = 480.
    EXPECT_EQ(table.rows[2][8], ExportCell(qint64(480)));
}

TEST(SalesTableTest, ASaleIsDatedOnTheBusinessClockWhateverTheDevicesZone) {
    BusinessTimeGuard guard;
    // 03:30 UTC on 1 March is 22:30 of 28 February in Havana (UTC-5): the sale belongs to February's
    // export and must say so.
    const ExportTable table = salesTable(
        {sale(1, "2026-03-01T03:30:00.000Z", Json::array({item("Cola", "1", "180", "180")}))}, kNames);
    ASSERT_EQ(table.rows.size(), 1);
    EXPECT_EQ(table.rows[0][1].cellText(), u("2026-02-28 22:30"));
    // No rate source: an empty cell.
    EXPECT_EQ(table.rows[0][12], ExportCell(QString()));
}

// The defaults give an active product in category "c-1" with nothing pending. The code is the id
// in capitals ("p1" gives "P1") and the price is always 100. The pending quantity is handed over
// beside the stored row, so stock and pending remain separate figures.
Product product(const char* id, const char* name, const char* stock, const char* minStock, bool active = true,
                const char* pending = "0", std::optional<QString> category = QStringLiteral("c-1")) {
    LocalProduct row;
    row.id = QString::fromUtf8(id);
    row.businessId = u("b-1");
    row.name = QString::fromUtf8(name);
    row.sku = QString::fromUtf8(id).toUpper();
    row.categoryId = category;
    row.unit = u("unidad");
    row.priceCup = Decimal(100);
    row.stockQuantity = Decimal::parse(stock);
    row.minStock = Decimal::parse(minStock);
    row.isActive = active;
    return Product(row, Decimal::parse(pending), {});
}

// The one known category; "c-gone" in the product test is missing from it on purpose.
const QList<ProductCategory> kCategories{{u("c-1"), u("Bebidas")}};

// Reads cells as text in row order. The index is not checked, so it must exist in every row.
QStringList column(const ExportTable& table, int index) {
    QStringList texts;
    for (const ExportRow& row : table.rows)
        texts << row[index].cellText();
    return texts;
}

TEST(ProductTablesTest, ProductsSortByCodeUnitsAndOnlyAnAdministratorGetsCosts) {
    // Besides the sort order, each product carries an edge case: p2 is inactive, p3 points to a
    // category that does not exist and p4 has no category at all.
    const QList<Product> products{product("p1", "banana", "5", "1"),
                                  product("p2", "Zanahoria", "5", "1", false),
                                  product("p3", "Ájo", "5", "1", true, "0", u("c-gone")),
                                  product("p4", "arroz", "5", "1", true, "0", std::nullopt)};
    // Passing no cost map at all is what removes the cost column; a map that merely lacks some
    // products keeps it.
    const ExportTable seller = productsTable(products, std::nullopt, kCategories);
    EXPECT_EQ(seller.headers.join(u("|")),
              u("Nombre|Código|Categoría|Unidad|Precio CUP|Existencias|Stock mínimo|Activo"));
    // Capitals before small letters, accented letters after both.
    EXPECT_EQ(column(seller, 0), QStringList({u("Zanahoria"), u("arroz"), u("banana"), u("Ájo")}));
    // In sorted order the products are p2, p4, p1, p3. A missing category and an unknown one both
    // give an empty cell.
    EXPECT_EQ(column(seller, 2), QStringList({u("Bebidas"), QString(), u("Bebidas"), QString()}));
    // Unlike the inventory, this table keeps inactive products and marks them "No".
    EXPECT_EQ(column(seller, 7), QStringList({u("No"), u("Sí"), u("Sí"), u("Sí")}));

    // p2 has a known cost of zero, while p3 and p4 have no entry.
    const std::map<QString, Decimal> costs{{u("p1"), Decimal::parse("60.5")}, {u("p2"), Decimal(0)}};
    const ExportTable admin = productsTable(products, costs, kCategories);
    EXPECT_EQ(admin.headers.join(u("|")),
              u("Nombre|Código|Categoría|Unidad|Precio CUP|Costo CUP|Existencias|Stock mínimo|Activo"));
    // A known zero is written as "0" and an unknown cost stays empty, so the two can be told
    // apart.
    EXPECT_EQ(column(admin, 5), QStringList({u("0"), QString(), u("60.5"), QString()}));
}

TEST(ProductTablesTest, TheInventoryListsActiveProductsWithTheStateOfWhatIsLeft) {
    // The last argument is the pending quantity. p4 is inactive and must not appear; p5 has a
    // negative one.
    const QList<Product> products{// Five on the shelf, all five in sales not sent yet.
                                  product("p1", "Cola", "5", "2", true, "5"), product("p2", "Agua", "8", "0"),
                                  product("p3", "Jabón", "3", "5"), product("p4", "Vieja", "9", "1", false),
                                  product("p5", "Arroz", "3", "1", true, "-2")};
    const std::map<QString, Decimal> costs{{u("p1"), Decimal::parse("3.335")}, {u("p3"), Decimal(40)}};
    const ExportTable table = inventoryTable(products, costs, kCategories);
    EXPECT_EQ(table.headers.join(u("|")),
              u("Producto|Categoría|Unidad|Existencias|Stock mínimo|Estado|Costo CUP|Valor a costo CUP"));
    EXPECT_EQ(column(table, 0), QStringList({u("Agua"), u("Arroz"), u("Cola"), u("Jabón")}));
    // The stock column shows the stored quantity without the pending sales: Cola reads 5 although
    // all five are already sold.
    EXPECT_EQ(column(table, 3), QStringList({u("8"), u("3"), u("5"), u("3")}));
    // The state, in contrast, looks at what is left: Cola has 5 − 5 = 0 and is sold out. Jabón has
    // 3 against a minimum of 5 and is low. Arroz is above its minimum of 1 whether or not the −2
    // is counted.
    EXPECT_EQ(column(table, 5), QStringList({u("OK"), u("OK"), u("Agotado"), u("Stock bajo")}));
    // 3.335 × 5 = 16.675, to the cent half away from zero.
    EXPECT_EQ(column(table, 7), QStringList({QString(), QString(), u("16.68"), u("120")}));
    // Without costs both the cost and the value at cost go, 8 − 2 = 6 columns.
    EXPECT_EQ(inventoryTable(products, std::nullopt, kCategories).headers.size(), 6);
}

TEST(ExpensesTableTest, ExpensesAreListedOldestFirst) {
    // The first entry has a category the table does not know, which falls back to "Otros", and no
    // notes, which gives an empty cell.
    QList<Expense> newestFirst{
        {u("e2"), u("raro"), u("Flete"), Decimal::parse("12.5"), u("USD"), QDate(2026, 3, 9), std::nullopt},
        {u("e1"), u("alquiler"), u("Local"), Decimal(3000), u("CUP"), QDate(2026, 3, 1), u("Marzo")}};
    const ExportTable table = expensesTable(newestFirst);
    EXPECT_EQ(table.headers.join(u("|")), u("Fecha|Concepto|Categoría|Importe|Moneda|Observaciones"));
    ASSERT_EQ(table.rows.size(), 2);
    // The date is a text cell in ISO form. Each amount stays in its own currency, with the
    // currency in the next column, and nothing is converted.
    EXPECT_EQ(table.rows[0],
              (ExportRow{u("2026-03-01"), u("Local"), u("Alquiler"), qint64(3000), u("CUP"), u("Marzo")}));
    EXPECT_EQ(table.rows[1], (ExportRow{u("2026-03-09"), u("Flete"), u("Otros"), 12.5, u("USD"), QString()}));
}

// Builds one period's figures. Units are twice the sales, and the collected amount equals the
// revenue, so nothing is left to collect. Cost follows from the gross profit, as in 1000 − 400 =
// 600, and both stay unset without one. Expenses and net are taken as given and not checked
// against each other.
ReportRow reportRow(int sales, const char* revenue, std::optional<const char*> gross,
                    std::optional<const char*> expenses = std::nullopt,
                    std::optional<const char*> net = std::nullopt) {
    ReportRow row;
    row.period = QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC);
    row.salesCount = sales;
    row.units = Decimal(sales * 2);
    row.revenueCup = Decimal::parse(revenue);
    row.collectedCup = Decimal::parse(revenue);
    if (gross) {
        row.costCup = Decimal::parse(revenue) - Decimal::parse(*gross);
        row.grossProfitCup = Decimal::parse(*gross);
    }
    if (expenses)
        row.expensesCup = Decimal::parse(*expenses);
    if (net)
        row.netProfitCup = Decimal::parse(*net);
    return row;
}

QStringList concepts(const ExportTable& table) {
    return column(table, 0);
}

TEST(ReportTableTest, TheProfitRowsStandWhenTheTotalsCarryAGrossProfit) {
    PeriodReport report;
    report.current = ReportTotals({reportRow(3, "1000", "400", "100", "300")});
    report.previous = ReportTotals({reportRow(1, "250", "100", "0", "100")});
    // Seven products go in and five must come out. The amounts fall from 100 to 94, so the last
    // one listed is 96. The quantity "12.500" also shows that trailing zeros are dropped in the
    // label.
    for (int i = 0; i < 7; ++i)
        report.topProducts.append({QStringLiteral("Producto %1").arg(i),
                                   Decimal::parse(i == 0 ? "12.500" : "3"), Decimal(100 - i), std::nullopt});
    const ExportTable table = reportTable(report);
    EXPECT_EQ(table.headers, QStringList({u("Concepto"), u("Importe CUP")}));
    EXPECT_EQ(concepts(table),
              QStringList(
                  {u("Ventas (sin anuladas)"), u("Número de ventas"), u("Promedio por venta"),
                   u("Unidades vendidas"), u("Cobrado"), u("Pendiente de cobro"), u("Costo de los productos"),
                   u("Ganancia bruta"), u("Gastos (CUP)"), u("Ganancia neta estimada"),
                   u("Ventas del período anterior"), u("1.º más vendido: Producto 0 (12,5 u.)"),
                   u("2.º más vendido: Producto 1 (3 u.)"), u("3.º más vendido: Producto 2 (3 u.)"),
                   u("4.º más vendido: Producto 3 (3 u.)"), u("5.º más vendido: Producto 4 (3 u.)")}));
    // The average is 1000 / 3 = 333.33, the units are 3 × 2 = 6 and the amount still to collect is
    // 1000 − 1000 = 0. The previous period adds just its revenue, 250.
    EXPECT_EQ(column(table, 1),
              QStringList({u("1000"), u("3"), u("333.33"), u("6"), u("1000"), u("0"), u("600"), u("400"),
                           u("100"), u("300"), u("250"), u("100"), u("99"), u("98"), u("97"), u("96")}));
    // The number of sales is a count, so it must be an integer cell although its column is headed
    // as an amount.
    EXPECT_TRUE(table.rows[1][1].isInteger());
}

TEST(ReportTableTest, WithoutAProfitThereAreSevenRowsAndAnAbsentFigureIsAnEmptyCell) {
    PeriodReport plain;
    plain.current = ReportTotals({reportRow(0, "0", std::nullopt)});
    const ExportTable seven = reportTable(plain);
    // The eleven fixed rows of the full report lose the four from cost to net profit.
    EXPECT_EQ(seven.rows.size(), 7);
    // No sales: the average is 0, not a division by zero.
    EXPECT_EQ(seven.rows[2][1], ExportCell(qint64(0)));

    // A gross profit without the expenses and the net the server should have sent beside it.
    PeriodReport partial;
    partial.current = ReportTotals({reportRow(2, "500", "200")});
    const ExportTable eleven = reportTable(partial);
    // The gross profit alone brings back all four profit rows. There are no top products here, so
    // eleven is the whole table.
    ASSERT_EQ(eleven.rows.size(), 11);
    EXPECT_EQ(eleven.rows[7], (ExportRow{u("Ganancia bruta"), qint64(200)}));
    // Unknown expenses are neither shown as 0 nor used to work out a net profit, which would then
    // look like a real figure.
    EXPECT_EQ(eleven.rows[8], (ExportRow{u("Gastos (CUP)"), ExportCell()}));
    EXPECT_EQ(eleven.rows[9], (ExportRow{u("Ganancia neta estimada"), ExportCell()}));
}

TEST(IpvTableTest, EveryRowAndATotalOfTheFourAmounts) {
    // Figures come both as JSON numbers and as decimal text, and both must be read. They fit
    // together: 10 + 2.5 − 3 − 1 − 0.5 leaves 8, and 8 × 120.5 = 964.
    const std::vector<Json> rows{Json{{"name", "Cola"},
                                      {"unit", "unidad"},
                                      {"price_cup", 180},
                                      {"cost_cup", "120.5"},
                                      {"initial_qty", "10.000"},
                                      {"entries_qty", 2.5},
                                      {"sales_qty", 3},
                                      {"adjust_qty", -1},
                                      {"waste_qty", "0.5"},
                                      {"final_qty", 8},
                                      {"revenue_cup", "0.1"},
                                      {"sales_cost_cup", "361.5"},
                                      {"waste_cost_cup", "60.25"},
                                      {"final_cost_cup", 964}},
                                 // Missing figures read as 0.
                                 Json{{"name", "Arroz"}, {"revenue_cup", "0.2"}}};
    const ExportTable table = ipvTable(rows);
    EXPECT_EQ(table.title, u("IPV"));
    EXPECT_EQ(table.headers.join(u("|")),
              u("Producto|UM|Precio CUP|Costo unit.|Existencia inicial|Entradas|Total|Ventas|Ajustes|Merma|"
                "Existencia final|Importe CUP|Costo de ventas|Costo de merma|Valor final (costo)"));
    ASSERT_EQ(table.rows.size(), 3);
    // The seventh cell has no key of its own in the input: it is the initial stock plus the
    // entries, 10 + 2.5 = 12.5.
    EXPECT_EQ(table.rows[0],
              (ExportRow{u("Cola"), u("unidad"), qint64(180), 120.5, qint64(10), 2.5, 12.5, qint64(3),
                         qint64(-1), 0.5, qint64(8), 0.1, 361.5, 60.25, qint64(964)}));
    // A missing text stays empty, while a missing figure becomes 0.
    EXPECT_EQ(table.rows[1][1], ExportCell(QString()));
    EXPECT_EQ(table.rows[1][6], ExportCell(qint64(0)));
    // The total row has the full width of fifteen cells: its label, ten empty ones and the four
    // sums. Quantities and unit prices are not added up across products.
    ExportRow total{u("TOTAL")};
    for (int i = 0; i < 10; ++i)
        total << ExportCell();
    // Exact sums: 0.1 + 0.2 is 0.3.
    total << 0.3 << 361.5 << 60.25 << qint64(964);
    EXPECT_EQ(table.rows[2], total);

    // With no rows there is no total row either, so the table counts as empty.
    EXPECT_TRUE(ipvTable({}).rows.isEmpty());
    // A figure that is present but unreadable is an error and is not taken as 0 the way a missing
    // one is.
    EXPECT_THROW(ipvTable({Json{{"name", "Cola"}, {"sales_qty", "tres"}}}), FormatException);
}

TEST(ExportFileNameTest, ThePeriodInSpanishAfterTheWordsOfTheKind) {
    // The clock is passed in, so the names do not depend on the day the tests run.
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 0));
    const Period march = Period::month(QDate(2025, 3, 1));
    struct Case {
        ExportKind kind;
        Period period;
        const char* name;
    };
    // A week may be given by any of its days: Wednesday 5 March stands for Monday 3 to Sunday 9.
    // Within one month the name is written in full; across two, both are shortened, and the year
    // is that of the last day. The inventory ignores its period and takes the month from the
    // clock, so 2020 still gives "marzo 2025". A report also names its kind of period, except for
    // a custom one.
    const std::vector<Case> cases = {
        {ExportKind::sales, Period::week(QDate(2025, 3, 5)), "Ventas semana 3-9 marzo 2025"},
        {ExportKind::sales, Period::week(QDate(2025, 4, 28)), "Ventas semana 28 abr-4 may 2025"},
        {ExportKind::sales, Period::week(QDate(2024, 12, 31)), "Ventas semana 30 dic-5 ene 2025"},
        {ExportKind::sales, Period::custom(QDate(2025, 3, 1), QDate(2025, 3, 15)),
         "Ventas 01-03-2025 a 15-03-2025"},
        {ExportKind::sales, Period::year(QDate(2025, 6, 1)), "Ventas 2025"},
        {ExportKind::products, march, "Productos del negocio marzo 2025"},
        {ExportKind::inventory, Period::year(QDate(2020, 1, 1)), "Inventario marzo 2025"},
        {ExportKind::expenses, march, "Gastos marzo 2025"},
        {ExportKind::report, march, "Estadísticas mensuales marzo 2025"},
        {ExportKind::report, Period::week(QDate(2025, 3, 5)), "Estadísticas semanales semana 3-9 marzo 2025"},
        {ExportKind::report, Period::year(QDate(2025, 1, 1)), "Estadísticas anuales 2025"},
        {ExportKind::report, Period::custom(QDate(2025, 3, 1), QDate(2025, 3, 15)),
         "Estadísticas 01-03-2025 a 15-03-2025"},
        {ExportKind::ipv, march, "IPV marzo 2025"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportFileName(c.kind, c.period, now), u(c.name)) << c.name;
}

TEST(ExportFileNameTest, OnlyPlainCharactersReachTheFileSystem) {
    // Each forbidden or control character becomes one dash, then dots and spaces are cut from both
    // ends: "../../etc/passwd" turns into "..-..-etc-passwd" and ends as "-..-etc-passwd". A name
    // with nothing left becomes "export". The literal is split after \x01 because the "f" of "fin"
    // would otherwise be read as another hex digit.
    const std::vector<std::pair<QString, QString>> cases = {
        {u("a/b\\c:d*e?f<g>h|i\"j"), u("a-b-c-d-e-f-g-h-i-j")},
        {u("x\ny\tz\x01"
           "fin"),
         u("x-y-z-fin")},
        {u("../../etc/passwd"), u("-..-etc-passwd")},
        {u("C:\\Windows\\system32"), u("C--Windows-system32")},
        {u(" .oculto. "), u("oculto")},
        {u("..."), u("export")},
        {u("Estadísticas mensuales marzo 2025"), u("Estadísticas mensuales marzo 2025")},
        {u("Ventas (año) 1,5_x"), u("Ventas (año) 1,5_x")},
    };
    for (const auto& [given, safe] : cases)
        EXPECT_EQ(safeExportName(given), safe) << given.toStdString();
}

} // namespace
