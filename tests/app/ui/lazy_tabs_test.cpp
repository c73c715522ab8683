/*
 * Checks that tab pages are built on demand by a callback, which records each index it is asked
 * for, so the list shows both the order of creation and that no page is built twice.
 */
#include "app/ui/lazy_tabs.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

TEST(LazyTabsTest, APageIsMadeOnceWhenItsTabFirstShowsAndKeepsItsOwnName) {
    QList<int> made;
    LazyTabs tabs({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")},
                  {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")},
                  QStringLiteral("Pestañas"), [&made](int index) {
                      made << index;
                      auto* page = new QLabel(QString::number(index));
                      // Only this page names itself; the others show the fallback name, "tab:"
                      // plus the tab's key.
                      if (index == 2)
                          page->setObjectName(QStringLiteral("own"));
                      return page;
                  });
    EXPECT_TRUE(made.isEmpty()) << "nothing is made before a tab is shown";
    // Choosing tab 1 before the first show means page 0 is never built, not even as the initial
    // tab.
    tabs.showTab(1);
    tabs.show();
    EXPECT_EQ(made, QList<int>{1});
    EXPECT_EQ(tabs.page(0), nullptr);
    ASSERT_NE(tabs.currentPage(), nullptr);
    EXPECT_EQ(tabs.currentPage()->objectName(), "tab:dos");
    EXPECT_TRUE(tabs.currentPage()->isVisible());

    tabs.tabBar()->setFocus();
    QTest::keyClick(tabs.tabBar(), Qt::Key_Right);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_EQ(tabs.currentPage()->objectName(), "own");
    QTest::keyClick(tabs.tabBar(), Qt::Key_Left);
    EXPECT_EQ(made, (QList<int>{1, 2})) << "going back shows the page made before";
    EXPECT_TRUE(tabs.page(1)->isVisible());
    EXPECT_FALSE(tabs.page(2)->isVisible());

    // With three tabs the valid indexes are 0 to 2.
    tabs.showTab(7);
    EXPECT_EQ(tabs.currentIndex(), 1) << "an index past the tabs changes nothing";
}

} // namespace
