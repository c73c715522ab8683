/*
 * Checks the monthly summary: which month it opens on and how far it may move, the table it
 * exports, and the screen on the fixture's backend. A summary arrives as one JSON object for a
 * year and month, which becomes cards and lines on the screen and rows in the export. The month
 * comes from the shop's clock, which stands in December 2026 unless a test moves it, so the screen
 * opens on November. Sales and faults are put in place before the read that should see them.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "core/async/shared_future.h"
#include "features/statistics/data/monthly_summary.h"
#include "features/statistics/ui/monthly_summary_screen.h"
#include "support/backend/product_stats_procedures.h"
#include "support/keeping_share_sheet.h"
#include "support/settle.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(MonthlySummaryMonthsTest, StartsAtTheMonthBeforeAndNeverGoesPastTheCurrentOne) {
    // The last day matters too: 31 March less a month has no day to land on, yet it must give
    // February. January steps back into the year before.
    EXPECT_EQ(startingMonth(QDate(2025, 3, 1)), YearMonth(2025, 2));
    EXPECT_EQ(startingMonth(QDate(2025, 3, 31)), YearMonth(2025, 2));
    EXPECT_EQ(startingMonth(QDate(2025, 1, 15)), YearMonth(2024, 12));

    const QDate today(2025, 3, 10);
    EXPECT_EQ(shiftedMonth({2025, 2}, 1, today), YearMonth(2025, 3));
    // Past the current month no month comes back, while crossing New Year in either direction is
    // allowed.
    EXPECT_EQ(shiftedMonth({2025, 3}, 1, today), std::nullopt);
    EXPECT_EQ(shiftedMonth({2025, 1}, -1, today), YearMonth(2024, 12));
    EXPECT_EQ(shiftedMonth({2024, 12}, 1, today), YearMonth(2025, 1));
    EXPECT_TRUE(isCurrentMonth({2025, 3}, today));
    EXPECT_FALSE(isCurrentMonth({2025, 2}, today));

    EXPECT_EQ(monthName({2025, 2}), "febrero 2025");
    EXPECT_EQ(monthlyFileBase({2025, 2}), "Resumen del mes febrero 2025");
    EXPECT_EQ(summaryFileName(QStringLiteral("a/b:c*d?e<f>g|h\"i\\j")), "a-b-c-d-e-f-g-h-i\\j");
}

// One summary with a best day, a method and a week filled in and the note null. Amounts come as
// numbers and as text, and the waste is null, to check that both forms are read and null counts as
// zero.
Json fullSummary() {
    return Json{
        {"year", 2025},
        {"month", 2},
        {"sales_count", 41},
        {"revenue_cup", "12500.50"},
        {"cost_cup", 8000},
        {"gross_profit_cup", "4500.50"},
        {"expenses_cup", 1000},
        {"expenses_usd", 0},
        {"net_cup", "-250.25"},
        {"returns_cup", 0},
        {"discounts_cup", 120},
        {"waste_cost_cup", nullptr},
        {"pending_cup", 0},
        {"pending_count", 0},
        {"best_day", {{"date", "2025-02-14"}, {"revenue_cup", 900}}},
        {"by_method", Json::array({Json{{"method", "usd_cash"},
                                        {"currency", "USD"},
                                        {"sales", 1},
                                        {"paid_in_currency", "10.5"},
                                        {"revenue_cup", 4305}}})},
        {"by_week", Json::array({Json{{"week_start", "2025-02-03"}, {"sales", 7}, {"revenue_cup", 2000}}})},
        {"note", nullptr}};
}

// Keeps the table's order, so a row that moves fails the comparison as surely as one that is
// missing.
QStringList labelsOf(const ExportTable& table) {
    QStringList labels;
    for (const ExportRow& row : table.rows)
        labels << row[0].text();
    return labels;
}

TEST(MonthlyTableTest, FixedRowsInOrderAndANullNoteIsAnEmptyLine) {
    const ExportTable table = monthlyTable(fullSummary());
    EXPECT_EQ(table.title, "Resumen del mes febrero 2025");
    EXPECT_EQ(table.headers, (QStringList{"Concepto", "Valor"}));
    const QString disclaimer = kMonthlyDisclaimer;
    // Sixteen rows: eleven fixed ones, one each for the method, the best day and the week in their
    // places, and the note and disclaimer at the end. The note's row stays when it is null, with
    // an empty label.
    EXPECT_EQ(
        labelsOf(table),
        (QStringList{"Ventas cobradas (cantidad)", "Ingresos cobrados CUP",
                     "   USD en efectivo (USD) · 1 ventas · cobrado 10,50 USD", "Costo de ventas CUP",
                     "Ganancia bruta CUP", "Gastos CUP", "Resultado neto CUP", "Gastos en USD (no restados)",
                     "Devoluciones CUP", "Descuentos CUP", "Pendiente de cobro al cierre CUP (0 ventas)",
                     "Mermas a costo CUP", "Mejor día 2025-02-14 CUP", "Semana del 2025-02-03 (7 ventas) CUP",
                     "", disclaimer}));
    // The count stays a whole number, amounts written as text become numbers, and the null waste
    // is a plain 0.
    EXPECT_EQ(table.rows[0][1], ExportCell(qint64(41)));
    EXPECT_EQ(table.rows[1][1], ExportCell(12500.5));
    EXPECT_EQ(table.rows[6][1], ExportCell(-250.25));
    EXPECT_EQ(table.rows[11][1], ExportCell(qint64(0)));
    EXPECT_TRUE(table.rows[14][1].isEmpty());
    EXPECT_TRUE(table.rows[15][1].isEmpty());

    Json bare = fullSummary();
    bare.erase("best_day");
    bare["by_method"] = Json::array();
    bare["by_week"] = Json::array();
    bare["note"] = "Cerrado por inventario el 10.";
    const QStringList labels = labelsOf(monthlyTable(bare));
    // The method, best day and week rows drop out, 16 - 3 = 13, which puts the note right after
    // the eleven fixed rows, at index 11.
    EXPECT_EQ(labels.size(), 13);
    EXPECT_FALSE(labels.join(u'\n').contains("Mejor día"));
    EXPECT_EQ(labels[11], "Cerrado por inventario el 10.");
}

class MonthlySummaryTest : public ReportsUiTest {
protected:
    void SetUp() override {
        ReportsUiTest::SetUp();
        installProductStatsProcedures(backend);
    }
    // For tests that expect nothing to appear: it lets pending work end, so that an absence means
    // something.
    void settleAll() { test::settle(*db, {.network = net.client.get(), .container = container.get()}); }
    MonthlySummaryScreen* open() {
        auto* screen = show(new MonthlySummaryScreen(*container));
        EXPECT_TRUE(settleUntil([&] { return !screen->loader(); }));
        return screen;
    }
    // The month goes out as two numbers, not as a pair of UTC instants.
    Json params(int year, int month) const {
        return Json{{"p_business", sstr(business())}, {"p_year", year}, {"p_month", month}};
    }
};

TEST_F(MonthlySummaryTest, TheMonthBeforeTheShopsWithItsFiguresAndTheArrows) {
    recordSale(0, "3", utc(2026, 11, 10));
    // Recorded with the last argument true, this sale stays out of the collected figures: the card
    // shows three times the first price and a count of 1.
    recordSale(1, "1", utc(2026, 11, 12), true);
    MonthlySummaryScreen* screen = open();
    EXPECT_EQ(screen->month(), YearMonth(2026, 11));
    EXPECT_EQ(callsOf("monthly_summary"), QList<Json>{params(2026, 11)});
    ASSERT_NE(screen->body(), nullptr);
    EXPECT_EQ(screen->monthTitle()->text(), "noviembre 2026");
    ASSERT_EQ(screen->cards().size(), 4);
    const Decimal price = Money::parse(serverProduct(0)["price_cup"]);
    EXPECT_EQ(screen->cards()[0]->valueText()->text(), Money::cup(price * 3));
    EXPECT_EQ(screen->cards()[0]->captionText()->text(), "1 ventas");
    // No dollars spent: no caption under the expenses.
    EXPECT_EQ(screen->cards()[2]->captionText(), nullptr);
    EXPECT_TRUE(screen->shownLines().contains("CUP en efectivo|1 venta · " + Money::amount(price * 3) +
                                              " CUP|" + Money::cup(price * 3)));
    EXPECT_TRUE(screen->nextButton()->isEnabled());

    screen->nextButton()->click();
    ASSERT_TRUE(settleUntil([&] { return !screen->loader(); }));
    EXPECT_EQ(screen->month(), YearMonth(2026, 12));
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    // Asked for directly, past the disabled button, the move is still refused.
    screen->shift(1);
    EXPECT_EQ(screen->month(), YearMonth(2026, 12));
    EXPECT_TRUE(screen->shownLines().contains("Sin cobros en este mes."));
    EXPECT_TRUE(screen->shownLines().contains("Sin ventas cobradas."));
    // Two clicks with no wait between them: each moves the month at once, from December to
    // October.
    screen->previousButton()->click();
    screen->previousButton()->click();
    EXPECT_EQ(screen->month(), YearMonth(2026, 10));
}

TEST_F(MonthlySummaryTest, TheStartingMonthIsTheShopsNotTheComputers) {
    // 02:00 UTC of 1 January is still 31 December on the shop's clock (UTC-4).
    clock.setNow(QDateTime(QDate(2027, 1, 1), QTime(2, 0), Qt::UTC));
    MonthlySummaryScreen* screen = open();
    // By the UTC date, 1 January, this would have been December.
    EXPECT_EQ(screen->month(), YearMonth(2026, 11));
    EXPECT_TRUE(screen->nextButton()->isEnabled());
}

TEST_F(MonthlySummaryTest, ANonAdministratorSeesItIsTheOwnersAndNothingIsAsked) {
    becomeSeller();
    auto* screen = show(new MonthlySummaryScreen(*container));
    // The pending work has to end before the calls are counted, or an early look would find none
    // in either case.
    settleAll();
    ASSERT_NE(screen->notForYou(), nullptr);
    EXPECT_EQ(screen->notForYou()->message(),
              "Este resumen solo lo ve el dueño o administrador del negocio.");
    EXPECT_EQ(screen->body(), nullptr);
    EXPECT_TRUE(callsOf("monthly_summary").isEmpty());
}

TEST_F(MonthlySummaryTest, AFailureAsksForTheConnectionAndAPullReadsTheMonthAgain) {
    backend.addFault("POST", rpcPath(QStringLiteral("monthly_summary")),
                     Fault::answer(503, Json{{"message", "x"}}));
    MonthlySummaryScreen* screen = open();
    ASSERT_NE(screen->failure(), nullptr);
    EXPECT_TRUE(screen->failure()->message().startsWith("Este resumen necesita internet."));
    backend.clearFaults();
    screen->refresh();
    ASSERT_TRUE(settleUntil([&] { return screen->body() != nullptr; }));
    // The failed read and the one that refresh asked for; a failure is not retried on its own.
    EXPECT_EQ(callsOf("monthly_summary").size(), 2);
}

TEST_F(MonthlySummaryTest, ExportsOneFileAtATimeNamedForTheMonth) {
    recordSale(0, "3", utc(2026, 11, 10));
    MonthlySummaryScreen* screen = open();
    ASSERT_NE(screen->body(), nullptr);
    auto sheet = std::make_shared<KeepingShareSheet>();
    // Not awaited, so that the busy state can be seen while the file is being made.
    auto first = SharedFuture<void>::start(screen->exportAs(ExportFormat::pdf, sheet));
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->pdfButton()->isEnabled());
    EXPECT_FALSE(screen->excelButton()->isEnabled());
    // Asked while the first is under way, this one finishes without a file: one share is kept, the
    // PDF.
    auto second = SharedFuture<void>::start(screen->exportAs(ExportFormat::xlsx, sheet));
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    ASSERT_EQ(sheet->shared.size(), 1);
    EXPECT_TRUE(sheet->shared[0].path.endsWith("/Resumen del mes noviembre 2026.pdf"));
    EXPECT_EQ(sheet->shared[0].mime, "application/pdf");
    EXPECT_EQ(sheet->shared[0].subject, "Resumen del mes noviembre 2026");
    // The opening bytes tell the format: %PDF here, and PK for the workbook, which is a ZIP
    // archive.
    EXPECT_TRUE(sheet->shared[0].bytes.startsWith("%PDF"));
    EXPECT_TRUE(screen->pdfButton()->isEnabled());

    await(screen->exportAs(ExportFormat::xlsx, sheet));
    ASSERT_EQ(sheet->shared.size(), 2);
    EXPECT_TRUE(sheet->shared[1].path.endsWith("/Resumen del mes noviembre 2026.xlsx"));
    EXPECT_TRUE(sheet->shared[1].bytes.startsWith("PK"));
}

} // namespace
