/*
 * Checks the hub that gathers the statistics tabs. A requested name is turned into a tab index,
 * and the screen then shows the tabs to an administrator or the plain statistics to a seller. The
 * tabs are not up as soon as the screen opens, so the test waits for them before it touches the
 * tab bar.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/key_button.h"
#include "features/expenses/ui/expenses_screen.h"
#include "features/statistics/ui/monthly_summary_screen.h"
#include "features/statistics/ui/my_numbers_screen.h"
#include "features/statistics/ui/product_stats_screen.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(MyNumbersTabsTest, TheRequestedTabOpensAndAnyOtherOpensToday) {
    // Names match exactly, capitals included: Mes is not mes. An unknown name or none at all opens
    // index 0.
    for (const auto& [requested, index] :
         {std::pair{std::optional<QString>(QStringLiteral("mes")), 3},
          std::pair{std::optional<QString>(QStringLiteral("ganancias")), 2},
          std::pair{std::optional<QString>(QStringLiteral("productos")), 4},
          std::pair{std::optional<QString>(), 0}, std::pair{std::optional<QString>(QStringLiteral("Mes")), 0},
          std::pair{std::optional<QString>(QStringLiteral("gastos")), 0}}) {
        SCOPED_TRACE(requested.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(myNumbersTabIndex(requested), index);
    }
    QStringList labels;
    for (const MyNumbersTab& tab : myNumbersTabs())
        labels << QString::fromUtf8(tab.label);
    // The order is fixed here because the indexes above and the tests below count on it.
    EXPECT_EQ(labels, (QStringList{"Hoy", "Ventas", "Ganancias", "Mes", "Productos"}));
}

class MyNumbersTest : public ReportsUiTest {};

TEST_F(MyNumbersTest, AnAdministratorGetsTheTabsOnTheOneAskedFor) {
    auto* screen = show(new MyNumbersScreen(*container, QStringLiteral("ganancias")));
    EXPECT_EQ(screen->bar()->title(), "Mis números");
    ASSERT_TRUE(settleUntil([&] { return screen->showsTabs(); }));
    EXPECT_EQ(screen->tabs()->currentIndex(), 2);
    EXPECT_NE(qobject_cast<ExpensesScreen*>(screen->currentView()), nullptr);

    // The keys move between the tabs: the month's summary, then the products' figures.
    screen->tabs()->setFocus();
    QTest::keyClick(screen->tabs(), Qt::Key_Right);
    EXPECT_EQ(screen->tabs()->currentIndex(), 3);
    EXPECT_NE(qobject_cast<MonthlySummaryScreen*>(screen->currentView()), nullptr);
    QTest::keyClick(screen->tabs(), Qt::Key_Right);
    auto* products = qobject_cast<ProductStatsScreen*>(screen->currentView());
    ASSERT_NE(products, nullptr);
    // Inside the hub the products' screen hides its own bar, as the hub already has one.
    EXPECT_FALSE(products->bar()->isVisibleTo(products));
    QTest::keyClick(screen->tabs(), Qt::Key_Left);
    QTest::keyClick(screen->tabs(), Qt::Key_Left);
    EXPECT_NE(qobject_cast<ExpensesScreen*>(screen->currentView()), nullptr);
    // Leaving the tab and coming back must not pile up a second copy of the view.
    EXPECT_EQ(screen->findChildren<ExpensesScreen*>().size(), 1);
}

TEST_F(MyNumbersTest, ASellerSeesTheStatisticsAloneWhateverTheTab) {
    becomeSeller();
    auto* screen = show(new MyNumbersScreen(*container, QStringLiteral("ganancias")));
    // What is expected is that no tabs appear, which gives no condition to wait for; a few rounds
    // let a late change come through.
    for (int i = 0; i < 5; ++i) {
        container->flush();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(screen->showsTabs());
    EXPECT_EQ(screen->currentView()->objectName(), "statisticsView");
    EXPECT_TRUE(screen->findChildren<ExpensesScreen*>().isEmpty());
}

} // namespace
