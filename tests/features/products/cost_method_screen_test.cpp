#include "products_ui_fixture.h"

#include "features/products/ui/cost_method_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace verallo {
namespace {

using test::runUntil;

using CostMethodScreenTest = test::ProductsUiTest;

TEST_F(CostMethodScreenTest, OpenedOverAFocusedSearchThePageTakesTheKeys) {
    membership();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    auto* search = new QLineEdit(window.get());
    // Made before the page, as the shell's side bar is: next to the search in the order of Tab.
    auto* sideBar = new QPushButton(QStringLiteral("Vender"), window.get());
    sideBar->move(0, 60);
    search->show();
    sideBar->show();
    search->setFocus();
    // The router lays the page over the hub, then hides what lies under it.
    auto* screen = new CostMethodScreen(*container, window.get());
    screen->resize(window->size());
    screen->show();
    search->hide();
    ASSERT_TRUE(runUntil([&] { return !screen->optionCards().isEmpty(); }));
    QWidget* focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(screen->isAncestorOf(focused)) << focused->metaObject()->className();
}

} // namespace
} // namespace verallo
