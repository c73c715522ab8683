/*
 * Checks the IPV report of one day: the date limits, the totals and CSV, then the screen on the
 * fixture's backend. A change of day makes the screen read again, and the answer ends as a table,
 * an empty day or a failure. Faults are therefore set before the day is changed, and the test that
 * uses them moves to days it has not read yet, then waits for the outcome it expects.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/stat_card.h"
#include "features/exports/data/csv_writer.h"
#include "features/exports/data/export_data.h"
#include "features/statistics/data/ipv.h"
#include "features/statistics/ui/ipv_screen.h"
#include "support/backend/ipv_procedures.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(IpvDaysTest, TheArrowsStayBetweenTheFirstDayAndToday) {
    // Today is passed in, so these limits do not hang on the machine's clock.
    const QDate today(2026, 12, 15);
    EXPECT_EQ(ipvPreviousDay(QDate(2024, 3, 1)), QDate(2024, 2, 29));
    EXPECT_EQ(ipvPreviousDay(QDate(2025, 3, 1)), QDate(2025, 2, 28));
    EXPECT_EQ(ipvNextDay(QDate(2025, 12, 31), today), QDate(2026, 1, 1));
    // Never before the first day the report goes back to, nor after today.
    EXPECT_EQ(ipvPreviousDay(QDate(2024, 1, 1)), QDate(2024, 1, 1));
    // A day already too early is brought up to the limit, not merely kept from going further back.
    EXPECT_EQ(ipvPreviousDay(QDate(2023, 6, 1)), QDate(2024, 1, 1));
    EXPECT_EQ(ipvNextDay(today, today), today);
    // The picker's start is held at both ends, so that it opens on a day that can be chosen.
    EXPECT_EQ(ipvPickerStart(QDate(2023, 12, 31), today), QDate(2024, 1, 1));
    EXPECT_EQ(ipvPickerStart(QDate(2027, 1, 1), today), today);
    EXPECT_EQ(ipvPickerStart(QDate(2025, 7, 7), today), QDate(2025, 7, 7));

    EXPECT_EQ(ipvDayTitle(QDate(2025, 3, 5)), "Miércoles 5 de marzo 2025");
    EXPECT_EQ(ipvSubtitle(QDate(2025, 3, 5)), "5 de marzo 2025");
    EXPECT_EQ(ipvFileBase(QDate(2025, 3, 5)), "IPV 05-03-2025");
}

TEST(IpvTableTest, TotalsAndTheCsvKeepAFormulaAsText) {
    // The second row has no costs; missing figures add zero to the totals.
    const std::vector<Json> rows{Json{{"name", "=1+1"},
                                      {"unit", "u"},
                                      {"revenue_cup", "1500.50"},
                                      {"sales_cost_cup", 2000},
                                      {"waste_cost_cup", "25"},
                                      {"final_qty", "2.500"}},
                                 Json{{"name", "Pan"}, {"revenue_cup", 100}}};
    const IpvTotals totals = ipvTotals(rows);
    EXPECT_EQ(totals.sold, Decimal::parse("1600.5"));
    // 1600.5 sold less 2000 of sales cost; the 25 of waste is kept apart and not taken off.
    EXPECT_EQ(totals.grossProfit, Decimal::parse("-399.5"));
    EXPECT_EQ(totals.waste, Decimal(25));
    EXPECT_EQ(Money::cup(totals.grossProfit).left(1), "-");

    const QString csv = QString::fromUtf8(toCsv(ipvTable(rows)));
    // A leading apostrophe makes a spreadsheet take the cell as text. The name is the first
    // column, so an unescaped one would stand right after a line break.
    EXPECT_TRUE(csv.contains(QStringLiteral("'=1+1"))) << qPrintable(csv);
    EXPECT_FALSE(csv.contains(QStringLiteral("\n=1+1"))) << qPrintable(csv);
}

class IpvScreenTest : public ReportsUiTest {
protected:
    void SetUp() override {
        ReportsUiTest::SetUp();
        installIpvProcedures(backend);
    }
    // The loader goes away on a failure too, so callers still check what took its place. EXPECT is
    // used because ASSERT cannot return from a function that gives back a value.
    IpvScreen* open() {
        auto* screen = show(new IpvScreen(*container));
        EXPECT_TRUE(settleUntil([&] { return !screen->loader(); }));
        return screen;
    }
};

TEST_F(IpvScreenTest, TodayOnTheShopsClockWithItsFiguresAndTheArrows) {
    recordSale(0, "3", utc(2026, 12, 15, 14));
    IpvScreen* screen = open();
    EXPECT_EQ(screen->day(), QDate(2026, 12, 15));
    EXPECT_EQ(screen->dayButton()->text(), "Martes 15 de diciembre 2026");
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    ASSERT_NE(screen->table(), nullptr);
    ASSERT_EQ(screen->cards().size(), 4);
    EXPECT_EQ(screen->cards()[0]->valueText()->text(),
              Money::cup(Money::parse(serverProduct(0)["price_cup"]) * 3));
    const QList<QStringList> cells = screen->shownCells();
    ASSERT_GE(cells.size(), 2);
    EXPECT_EQ(cells[0].size(), 13);
    EXPECT_EQ(cells[0][0], "Producto");
    EXPECT_EQ(cells[0][12], "Valor final (costo)");
    EXPECT_NE(screen->shareButton(), nullptr);
    // The business's day, as the UTC instants of its two midnights.
    const QList<Json> calls = callsOf("ipv_report");
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(calls.isEmpty());
    for (const Json& call : calls)
        EXPECT_EQ(call, periodParams(business(), Period::custom(QDate(2026, 12, 15), QDate(2026, 12, 15))));

    screen->previousButton()->click();
    EXPECT_EQ(screen->day(), QDate(2026, 12, 14));
    EXPECT_TRUE(screen->nextButton()->isEnabled());
    screen->setDay(QDate(2024, 1, 1));
    EXPECT_FALSE(screen->previousButton()->isEnabled());
    // A disabled button ignores the click, so the day stays on the first one the report reaches.
    screen->previousButton()->click();
    EXPECT_EQ(screen->day(), QDate(2024, 1, 1));
}

TEST_F(IpvScreenTest, AnEmptyDayAndAFailedOne) {
    IpvScreen* screen = open();
    // A shop with no products and no moves that day.
    backend.addFault("POST", rpcPath(QStringLiteral("ipv_report")), Fault::answer(200, Json::array()));
    screen->setDay(QDate(2025, 6, 4));
    ASSERT_TRUE(settleUntil([&] { return screen->emptyDay() != nullptr; }));
    EXPECT_EQ(screen->shareButton(), nullptr);

    // The empty answer is taken away first, so that the 503 is what the next day meets.
    backend.clearFaults();
    backend.addFault("POST", rpcPath(QStringLiteral("ipv_report")),
                     Fault::answer(503, Json{{"message", "x"}}));
    screen->setDay(QDate(2025, 6, 3));
    ASSERT_TRUE(settleUntil([&] { return screen->failure() != nullptr; }));
    EXPECT_TRUE(screen->failure()->message().startsWith("Este informe necesita internet.\n"));
    // The arrows still work, so the user can leave a day that failed.
    EXPECT_TRUE(screen->previousButton()->isEnabled());
}

TEST_F(IpvScreenTest, ASellerIsRefusedByTheServer) {
    becomeSeller();
    IpvScreen* screen = open();
    ASSERT_TRUE(settleUntil([&] { return screen->failure() != nullptr; }));
    EXPECT_EQ(screen->table(), nullptr);
}

} // namespace
