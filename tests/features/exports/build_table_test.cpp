/*
 * Builds export tables for sales, report, products, inventory, IPV and expenses from a test
 * backend and reads their cells. Each test puts its data, role or fault in place first and then
 * asks for a table, which must reflect the server at that moment. Sales queued on the device are a
 * separate input: the report leaves them out, while the inventory lets them change a product's
 * state. Cells are found by column number, so the order of the columns is part of what is checked.
 */
#include "exports_fixture.h"

#include "core/async/shared_future.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <map>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

const Period kDecember = Period::month(QDate(2026, 12, 15));

QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST_F(ExportsTest, ASalesExportOfABusyYearHoldsEverySaleOnceWhileNewSalesArrive) {
    // More sales than the history's ten pages, one every 45 minutes from early January.
    constexpr int kSales = 10050;
    // The last sale falls 10049 x 45 minutes after the first, about 314 days, on 12 November. All
    // of them are therefore inside the exported year and before the test's present day.
    const QDateTime first(QDate(2026, 1, 2), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < kSales; ++i) {
        RecordedSale sale;
        sale.businessId = business();
        sale.number = i + 1;
        sale.soldAt = first.addSecs(qint64(i) * 45 * 60);
        sale.soldBy = shop.userId;
        sale.lines.append({u("Cola"), Decimal(1), Decimal(180), 0, productId(0)});
        addRecordedSale(backend, sale);
    }
    auto exported = SharedFuture<ExportTable>::start(
        buildTable(*container, ExportKind::sales, Period::year(QDate(2026, 6, 1))));
    ASSERT_TRUE(runUntil([&] { return backend.count("GET", "/rest/v1/sales") >= 1; }, 60s));
    // If the export had already ended, the sales added below would come too late to disturb it and
    // the test would prove nothing.
    ASSERT_FALSE(exported.isReady());
    // While the pages are read: sales made just now, and offline sales of January that reach the server
    // only now.
    for (int i = 0; i < 4; ++i) {
        RecordedSale sale;
        sale.businessId = business();
        sale.number = kSales + 1 + i;
        // The first two are newer than every sale above. The other two are dated 2 January at
        // 06:02 and 06:03, before the first sale at 12:00, so number 10053 is the oldest and must
        // open the table.
        sale.soldAt = i < 2 ? clock.now() : QDateTime(QDate(2026, 1, 2), QTime(6, i), Qt::UTC);
        sale.soldBy = shop.userId;
        sale.offline = i >= 2;
        sale.lines.append({u("Agua"), Decimal(1), Decimal(150), 0, productId(1)});
        addRecordedSale(backend, sale);
    }
    ASSERT_TRUE(runUntil([&] { return exported.isReady(); }, 120s));
    const ExportTable table = exported.result();
    std::map<qint64, int> seen;
    for (const ExportRow& row : table.rows)
        ++seen[row[0].integer()];
    // Reading a number the map lacks inserts it with 0, so a sale left out fails here just as a
    // repeated one does.
    for (int number = 1; number <= kSales; ++number)
        ASSERT_EQ(seen[number], 1) << "sale " << number;
    // Covers the late sales as well: the two made just now may be in or out, but none may appear
    // twice.
    for (const auto& [number, times] : seen)
        EXPECT_EQ(times, 1) << "sale " << number;
    // The late January ones were still ahead of the pages and are in, oldest first.
    EXPECT_EQ(table.rows[0][0].integer(), kSales + 3);
    EXPECT_GT(backend.count("GET", "/rest/v1/sales"), 10);
}

TEST_F(ExportsTest, AReportWhoseServerLeftOutAFigureIsExportedWithThatCellEmpty) {
    const Json rows = Json::array({Json{{"period", "2026-12-03T00:00:00"},
                                        {"sales_count", 2},
                                        {"units", 3},
                                        {"revenue_cup", 500},
                                        {"collected_cup", 500},
                                        {"pending_cup", 0},
                                        {"cost_cup", 300},
                                        {"gross_profit_cup", 200}}});
    backend.addFault("POST", rpcPath(u("sales_report")), Fault::answer(200, rows));
    // The local variable hides the fixture's method of the same name from here on, even in its own
    // initializer, hence this->.
    const ExportTable table = this->table(ExportKind::report, kDecember);
    ASSERT_EQ(table.rows.size(), 11);
    EXPECT_EQ(column(table, 0)[7], u("Ganancia bruta"));
    EXPECT_EQ(column(table, 1)[7], u("200"));
    EXPECT_EQ(column(table, 0)[8], u("Gastos (CUP)"));
    // A figure the server did not send stays empty. A 0 would claim that there were no expenses.
    EXPECT_TRUE(table.rows[8][1].isEmpty());
    EXPECT_TRUE(table.rows[9][1].isEmpty());
}

TEST_F(ExportsTest, TheReportOfThePeriodComesFromTheServersFiguresAlone) {
    recordSale(kRice, "2", utc(2026, 12, 3));
    recordSale(kCola, "1", utc(2026, 11, 3));
    // A sale waiting on this device is not the server's yet: the report leaves it out.
    enqueueSale(kBeer, 3);
    const ExportTable table = this->table(ExportKind::report, kDecember);
    EXPECT_EQ(column(table, 0).mid(0, 2), QStringList({u("Ventas (sin anuladas)"), u("Número de ventas")}));
    // Two units of rice at 320 make 640 in one sale. The cola belongs to November and the beer has
    // not reached the server.
    EXPECT_EQ(column(table, 1).mid(0, 2), QStringList({u("640"), u("1")}));
    EXPECT_EQ(column(table, 0).last(), u("1.º más vendido: Arroz (2 u.)"));
}

TEST_F(ExportsTest, ProductsAreReadFreshAndOnlyAnAdministratorGetsTheirCosts) {
    // Changed on the server since the mirror was last read.
    serverProduct(kRice)["price_cup"] = 330;
    const ExportTable admin = table(ExportKind::products, kDecember);
    EXPECT_TRUE(admin.headers.contains(u("Costo CUP")));
    const qsizetype rice = column(admin, 0).indexOf(u("Arroz"));
    // indexOf gives -1 for a missing name, so this has to stop the test before rice is used as an
    // index.
    ASSERT_GE(rice, 0);
    // The new server price; the earlier one was 320.
    EXPECT_EQ(column(admin, 4)[rice], u("330"));
    EXPECT_EQ(column(admin, 5)[rice], u("213"));
    EXPECT_EQ(column(admin, 1)[column(admin, 0).indexOf(u("Refresco de cola 355 ml"))], u("750100000001"));
    EXPECT_EQ(column(admin, 2)[rice], u("Alimentos"));
    EXPECT_EQ(calls(u("admin_product_costs")), 1);

    becomeSeller();
    const ExportTable seller = table(ExportKind::products, kDecember);
    EXPECT_FALSE(seller.headers.contains(u("Costo CUP")));
    EXPECT_EQ(seller.rows.size(), admin.rows.size());
    // Still the one call made for the administrator: the costs are not even requested for a
    // seller, rather than fetched and dropped.
    EXPECT_EQ(calls(u("admin_product_costs")), 1);
}

TEST_F(ExportsTest, TheInventoryCountsWhatUnsentSalesWillTake) {
    // The three soaps on the shelf are all in a sale that waits on this device.
    enqueueSale(kSoap, 3);
    const ExportTable table = this->table(ExportKind::inventory, kDecember);
    const qsizetype soap = column(table, 0).indexOf(u("Detergente en polvo 500 g"));
    ASSERT_GE(soap, 0);
    // The stock column keeps the three units the server knows of, while the state column takes the
    // waiting sale off: 3 - 3 = 0, so sold out.
    EXPECT_EQ(column(table, 3)[soap], u("3"));
    EXPECT_EQ(column(table, 5)[soap], u("Agotado"));
    const qsizetype oil = column(table, 0).indexOf(u("Aceite vegetal 1 L"));
    EXPECT_EQ(column(table, 5)[oil], u("OK"));
    // Eight oils at 660 each.
    EXPECT_EQ(column(table, 7)[oil], u("5280"));
}

TEST_F(ExportsTest, WithoutAConnectionProductsCannotBeExported) {
    goOffline();
    // The failure reaches the caller as an exception; no table is built from what the device
    // remembers.
    EXPECT_THROW(table(ExportKind::products, kDecember), PostgrestException);
    EXPECT_THROW(table(ExportKind::inventory, kDecember), PostgrestException);
}

TEST_F(ExportsTest, TheIpvAsksForTheBusinessDaysOfThePeriodAndEndsInItsTotal) {
    recordSale(kCola, "2", utc(2026, 12, 14));
    const ExportTable table = this->table(ExportKind::ipv, kDecember);
    EXPECT_EQ(lastParams(u("ipv_report")), (Json{{"p_business", sstr(business())},
                                                 {"p_from", sstr(kDecember.utcStart())},
                                                 {"p_to", sstr(kDecember.utcEnd())}}));
    // The check above uses the same Period methods as the expected value, so a shared mistake
    // would pass it. This literal pins the start: the business day begins at 05:00 UTC.
    EXPECT_EQ(lastParams(u("ipv_report"))["p_from"], "2026-12-01T05:00:00.000Z");
    ASSERT_EQ(table.rows.size(), 8);
    const qsizetype cola = column(table, 0).indexOf(u("Refresco de cola 355 ml"));
    ASSERT_GE(cola, 0);
    EXPECT_EQ(column(table, 7)[cola], u("2"));
    EXPECT_EQ(column(table, 11)[cola], u("360"));
    EXPECT_EQ(column(table, 0).last(), u("TOTAL"));
    // Two colas at 180 make 360, and as the only sale of the month they are also the total.
    EXPECT_EQ(column(table, 11).last(), u("360"));
}

TEST_F(ExportsTest, ExpensesComeOldestFirst) {
    addExpense(backend, business(), "alquiler", "Local", "3000", "CUP", QDate(2026, 12, 1), clock.now());
    addExpense(backend, business(), "transporte", "Flete", "12.5", "USD", QDate(2026, 12, 9), clock.now());
    addExpense(backend, business(), "otros", "Noviembre", "10", "CUP", QDate(2026, 11, 30), clock.now());
    const ExportTable table = this->table(ExportKind::expenses, kDecember);
    EXPECT_EQ(column(table, 0), QStringList({u("2026-12-01"), u("2026-12-09")}));
    // Each amount stays in its own currency: the 12.5 is dollars, not converted. The expense of 30
    // November falls one day before the period.
    EXPECT_EQ(column(table, 3), QStringList({u("3000"), u("12.5")}));
}

} // namespace
