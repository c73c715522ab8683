/*
 * Drives the statistics screen and its bar chart as widgets over a simulated backend and a clock
 * the tests move by hand. Sales are put on the server first, then the screen is opened and the
 * test waits for its body, which holds the figures of one period. A change of period, role or data
 * can replace that body, so pointers into it are taken again after such a step. The last test
 * works on the chart alone, with values given directly, to follow its animation, selection and
 * keys.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/animated_value_text.h"
#include "app/ui/easing.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/offline_banner.h"
#include "app/ui/skeleton.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "features/reports/ui/bar_chart.h"
#include "features/reports/ui/change_badge.h"
#include "features/reports/ui/period_selector.h"
#include "features/statistics/ui/ranking_rows.h"
#include "features/statistics/ui/statistics_body.h"
#include "features/statistics/ui/statistics_screen.h"
#include "features/statistics/ui/stats_fold.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace verallo;
using namespace verallo::test;

namespace {

class StatisticsScreenTest : public ReportsUiTest {
protected:
    // Waits until the first body is in place. EXPECT is used because ASSERT needs a function that
    // returns void, so a failed wait is recorded and the caller still gets the screen.
    StatisticsScreen* open() {
        auto* screen = show(new StatisticsScreen(*container));
        EXPECT_TRUE(settleUntil([&] { return screen->body() != nullptr; }));
        return screen;
    }
    // Gathers the text blocks at any depth below the widget, since findChildren searches
    // recursively by default.
    static QStringList texts(QWidget* within) {
        QStringList all;
        for (const TextBlock* block : within->findChildren<TextBlock*>())
            all << block->text();
        return all;
    }
};

// Tuesday 15 December 2026: the week runs from Monday 14 to Sunday 20.
TEST_F(StatisticsScreenTest, AnAdministratorReadsTheWeekWithItsChartCostsAndRankings) {
    serverProduct(0)["name"] = "<b>Pan</b>";
    // Two sales fall in this week and one on Tuesday of the week before, within the days that are
    // compared. Four units of product 0 against two make the badge rise whatever the second
    // product costs.
    recordSale(0, "4", utc(2026, 12, 14));
    recordSale(1, "1", utc(2026, 12, 15));
    recordSale(0, "2", utc(2026, 12, 8));
    StatisticsScreen* screen = open();
    EXPECT_EQ(screen->period(), Period::week(QDate(2026, 12, 15)));
    EXPECT_EQ(screen->selector()->period(), screen->period());
    StatisticsBody* body = screen->body();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isAdmin());
    ASSERT_NE(body->total(), nullptr);
    EXPECT_EQ(body->noSales(), nullptr);
    ASSERT_NE(body->changeBadge(), nullptr);
    EXPECT_EQ(body->changeBadge()->rises(), true);
    ASSERT_NE(body->compare(), nullptr);

    BarChart* chart = body->chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->labels(), (QStringList{"lu", "ma", "mi", "ju", "vi", "sá", "do"}));
    ASSERT_EQ(chart->values().size(), 7);
    // No bar has been tapped yet, so the chart shows the highest one, Monday's.
    EXPECT_EQ(chart->shown(), 0);
    EXPECT_TRUE(chart->headerText().startsWith("Lunes 14 de diciembre · "));
    // A tap above Tuesday's bar moves the header there.
    const QRectF tuesday = chart->barRect(1);
    // The point lies 2 px below the top of the plot, over the empty part of the slot, so this
    // shows that a tap is matched by slot and not by the outline of the bar.
    QTest::mouseClick(chart, Qt::LeftButton, {},
                      QPointF(tuesday.center().x(), chart->plotRect().top() + 2).toPoint());
    EXPECT_EQ(chart->shown(), 1);
    EXPECT_TRUE(chart->headerText().startsWith("Martes 15 de diciembre · "));

    ASSERT_NE(body->costs(), nullptr);
    ASSERT_NE(body->profitCard(), nullptr);
    ASSERT_NE(body->costCard(), nullptr);
    ASSERT_NE(body->topSellers(), nullptr);
    // The name is drawn as the text it is.
    EXPECT_EQ(body->topSellers()->entries().first().label, "<b>Pan</b>");
    EXPECT_TRUE(texts(body->topSellers()).contains("<b>Pan</b>"));
    EXPECT_TRUE(body->insights().size() >= 1);
    EXPECT_NE(body->fold("Resumen de ventas"), nullptr);
    EXPECT_TRUE(body->fold("Resumen de ventas")->isOpen());
    ASSERT_NE(body->fold("Mejores días"), nullptr);
    EXPECT_FALSE(body->fold("Mejores días")->isOpen());
    // One row for each day with sales; the five days at 0 get none.
    EXPECT_EQ(body->bestRows().size(), 2);
    EXPECT_NE(body->fold("Más rentables"), nullptr);
    // Two and not three: the sale of the 8th belongs to the previous week.
    EXPECT_EQ(body->summaryCards().value("Ventas")->valueText()->text(), "2");
    EXPECT_TRUE(body->footnote()->text().endsWith("el día de la venta."));
}

TEST_F(StatisticsScreenTest, ASellerSeesNoCostsNorProfit) {
    recordSale(0, "4", utc(2026, 12, 14));
    becomeSeller();
    StatisticsScreen* screen = open();
    // open returns with the first body, which may predate the seller's role. The body is read
    // after this wait because the earlier one may have been replaced.
    ASSERT_TRUE(settleUntil([&] { return screen->body() && !screen->body()->isAdmin(); }));
    StatisticsBody* body = screen->body();
    EXPECT_EQ(body->costs(), nullptr);
    EXPECT_EQ(body->fold("Más rentables"), nullptr);
    EXPECT_TRUE(body->footnote()->text().endsWith("Ves solo tus ventas."));
}

TEST_F(StatisticsScreenTest, APeriodWithoutSalesSaysSoAndOffersTheSaleOnlyWhileItLasts) {
    StatisticsScreen* screen = open();
    NoSalesCard* none = screen->body()->noSales();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->title(), "Aún no hay ventas esta semana");
    EXPECT_NE(none->sellButton(), nullptr);
    // Parts that need figures are absent, seen here as null pointers, rather than shown empty.
    EXPECT_EQ(screen->body()->chart(), nullptr);
    EXPECT_TRUE(screen->body()->insights().isEmpty());
    EXPECT_EQ(screen->body()->costs(), nullptr);
    // The summary still shows, with zeros.
    EXPECT_NE(screen->body()->fold("Resumen de ventas"), nullptr);
    EXPECT_EQ(screen->body()->fold("Mejores días"), nullptr);

    screen->selector()->previousButton()->click();
    EXPECT_EQ(screen->period(), Period::week(QDate(2026, 12, 7)));
    // The old body can stay on screen while the other week loads, so its period is checked as well
    // as its presence. The card is then read again, as the earlier pointer belongs to the old
    // body.
    ASSERT_TRUE(settleUntil([&] { return screen->body() && screen->body()->period() == screen->period(); }));
    none = screen->body()->noSales();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->title(), "Aún no hay ventas esa semana");
    EXPECT_EQ(none->sellButton(), nullptr);
}

TEST_F(StatisticsScreenTest, PreviousRevenueOfZeroHasNothingToCompare) {
    recordSale(0, "4", utc(2026, 12, 14));
    StatisticsScreen* screen = open();
    StatisticsBody* body = screen->body();
    // A percentage over 0 cannot be worked out, so the badge and the comparison give way to a
    // sentence.
    EXPECT_EQ(body->changeBadge(), nullptr);
    EXPECT_EQ(body->compare(), nullptr);
    ASSERT_NE(body->nothingToCompare(), nullptr);
    EXPECT_EQ(body->nothingToCompare()->text(),
              "Aún no hay ventas de los mismos días de la semana anterior para comparar");
    // Only the best seller's sentence: there is no change to tell.
    ASSERT_EQ(body->insights().size(), 1);
    EXPECT_TRUE(body->insights().first()->text().startsWith("Tu producto más vendido fue "));
}

TEST_F(StatisticsScreenTest, AFailedReadSaysSoAndTheFiguresStayWhileTheyAreReadAgain) {
    recordSale(0, "4", utc(2026, 12, 14));
    // Set before the screen exists, so that its first read fails when no copy has been kept yet.
    backend.addFault("POST", rpcPath(QStringLiteral("sales_report")),
                     Fault::answer(503, Json{{"message", "x"}}));
    auto* screen = show(new StatisticsScreen(*container));
    EXPECT_NE(screen->skeleton(), nullptr);
    ASSERT_TRUE(settleUntil([&] { return screen->failure() != nullptr; }));
    EXPECT_EQ(screen->failure()->message(), "Sin conexión y sin datos guardados de este período.\nÁbrelo una "
                                            "vez con internet y quedará disponible.");
    EXPECT_EQ(screen->body(), nullptr);
    EXPECT_TRUE(screen->selector()->isEnabled());

    backend.clearFaults();
    screen->refresh();
    ASSERT_TRUE(settleUntil([&] { return screen->body() != nullptr; }));
    StatisticsBody* first = screen->body();
    // This fold starts closed, so finding it open in the next body shows that the choice was
    // carried over and is not just the default.
    first->fold("Mejores días")->toggle();

    // Read again slowly: the figures stay until the new ones arrive, and the opened fold stays open.
    recordSale(0, "1", utc(2026, 12, 15));
    const int asked = int(callsOf("sales_report").size());
    // Holds back the answers by 200 ms of the test clock, so the loading state lasts until the
    // test moves it.
    backend.addFault("POST", rpcPath(QStringLiteral("sales_report")), Fault::delayed(200, 2));
    screen->refresh();
    // A refresh makes two calls to sales_report. Waiting for both puts the checks below in the
    // middle of the read.
    ASSERT_TRUE(settleUntil([&] { return callsOf("sales_report").size() == size_t(asked + 2); }));
    EXPECT_TRUE(container->read(reportProvider(screen->period())).isLoading());
    // The same pointer means the old body was left in place, not rebuilt with equal figures.
    EXPECT_EQ(screen->body(), first);
    EXPECT_EQ(screen->skeleton(), nullptr);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(settleUntil([&] { return screen->body() && screen->body() != first; }));
    EXPECT_EQ(screen->body()->summaryCards().value("Ventas")->valueText()->text(), "2");
    EXPECT_TRUE(screen->body()->fold("Mejores días")->isOpen());
}

TEST_F(StatisticsScreenTest, TheFirstWeekIsTheShopsEvenWhenTheComputerIsAlreadyOnMonday) {
    // Sunday 20 December at 23:30 in Havana is Monday 21 at 04:30 in Madrid.
    const char* before = std::getenv("TZ");
    // The value is copied because changing the environment may invalidate the pointer. Afterwards
    // before only tells whether TZ was set at all.
    const std::string kept = before ? before : "";
    qputenv("TZ", "Europe/Madrid");
    tzset();
    const QDateTime start = clock.now();
    clock.setNow(QDateTime(QDate(2026, 12, 21), QTime(3, 30), Qt::UTC));
    auto* screen = show(new StatisticsScreen(*container));
    // For the shop it is still Sunday the 20th, so the week starts on the 14th; by Madrid's date
    // it would start on the 21st. There is no wait after show, so the week has to be right from
    // the start.
    EXPECT_EQ(screen->period(), Period::week(QDate(2026, 12, 14)));
    // EXPECT does not leave the function when it fails, so the clock and the zone are put back
    // either way. Otherwise later tests in this process would run on Madrid's time.
    clock.setNow(start);
    if (before)
        qputenv("TZ", QByteArray(kept.c_str()));
    else
        qunsetenv("TZ");
    tzset();
}

class BarChartTest : public ReportsUiTest {};

TEST_F(BarChartTest, AllBarsGrowOnOneClockAndANewLengthForgetsTheTap) {
    // The growth can only be measured with motion on, so reduced motion is switched off for this
    // scope.
    ScopedReduceMotion moving{false};
    auto* chart = show(new BarChart(
        {10, 0, 40, -5}, {"a", "b", "c", "d"}, [](int i) { return QStringLiteral("bar %1").arg(i); },
        QStringLiteral("Ventas")));
    chart->resize(400, chart->height());
    // The highest value is 40, so the bars head for 0.25, 0, 1 and 0 of the full height.
    EXPECT_EQ(chart->shown(), 2);
    EXPECT_EQ(chart->headerText(), "bar 2");
    EXPECT_TRUE(chart->isAnimating());
    // The bars share one clock, each starting its ease a little later: half way through the first bar's
    // time, the third has gone less of its way than the first.
    chart->clock()->setCurrentTime(210);
    // Bar 0 takes 420 ms, so 210 is half of its time: 0.25 × 0.875 is about 0.219. Bar 2 takes 420
    // + 2 × 18 = 456 ms and has gone about 0.84 of its way, short of 0.875.
    EXPECT_NEAR(chart->animatedFraction(0), 0.25 * easeOutCubic(0.5), 1e-9);
    EXPECT_NEAR(chart->animatedFraction(2), easeOutCubic(210.0 / 456), 1e-9);
    EXPECT_LT(chart->animatedFraction(2), easeOutCubic(0.5));
    chart->clock()->setCurrentTime(chart->clock()->duration());
    EXPECT_DOUBLE_EQ(chart->animatedFraction(0), 0.25);
    EXPECT_DOUBLE_EQ(chart->animatedFraction(2), 1.0);
    // The zero and the loss both end as a stub of 2 px, while the highest bar fills the 180.
    EXPECT_EQ(chart->barRect(1).height(), 2);
    EXPECT_EQ(chart->barRect(3).height(), 2);
    EXPECT_EQ(chart->barRect(2).height(), 180);

    // A tap on a bar of value 0 names it; the same length keeps the choice, another clears it.
    chart->select(1);
    EXPECT_EQ(chart->headerText(), "bar 1");
    chart->setData({5, 5, 5, 5}, {"a", "b", "c", "d"}, [](int i) { return QStringLiteral("new %1").arg(i); });
    EXPECT_EQ(chart->selected(), 1);
    // The bars start from where they stood.
    EXPECT_DOUBLE_EQ(chart->animatedFraction(2), 1.0);
    chart->setData({5, 5, 5}, {"a", "b", "c"}, [](int i) { return QStringLiteral("new %1").arg(i); });
    EXPECT_EQ(chart->selected(), std::nullopt);
    // With the choice cleared and three equal values, the first bar is shown.
    EXPECT_EQ(chart->headerText(), "new 0");

    // No naming function is given here. With nothing above zero no bar is shown, so the header
    // uses its own text.
    chart->setData({0, 0}, {}, {});
    EXPECT_EQ(chart->headerText(), "Sin ventas en este período");
    EXPECT_EQ(chart->shown(), std::nullopt);

    // By keyboard: Right and Left move the highlight.
    chart->setData({1, 2, 3}, {}, [](int i) { return QString::number(i); });
    chart->setFocus();
    // Nothing is selected after the new data, so Left starts from the shown bar, index 2, and
    // moves to 1.
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(chart->selected(), 1);
    QTest::keyClick(chart, Qt::Key_Right);
    // The first Right already reached the last bar, so this one stays there instead of wrapping to
    // the start.
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(chart->selected(), 2);
}

} // namespace
