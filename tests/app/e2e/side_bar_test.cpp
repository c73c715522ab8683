#include "app/shell/nav_destinations.h"
#include "app/shell/shell_nav.h"
#include "app/ui/reduced_motion.h"
#include "support/root_harness.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The side bar keeps its width while the texts grow with the window: every destination still reads whole,
// the selected one in bold too.
TEST(SideBar, EveryLabelReadsWholeAtTheTextSizesOfWideWindows) {
    ScopedReduceMotion still{true};
    RootHarness root;
    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/inicio")));
    auto* nav = root.app().findChild<SideNav*>();
    ASSERT_NE(nav, nullptr);
    for (const QSize size : {QSize(1280, 800), QSize(1600, 900)}) {
        root.app().resize(size);
        for (int item = 0; item < kNavItemCount; ++item) {
            nav->row(item)->accessibleNodePress();
            QCoreApplication::processEvents();
            for (int each = 0; each < kNavItemCount; ++each)
                EXPECT_EQ(nav->row(each)->shownLabel(), navTabs()[size_t(each)].label)
                    << size.width() << " px, item " << item << " selected";
        }
    }
}

} // namespace
