/*
 * Checks the page frame that screens share: its bar with a back arrow, extra controls and buttons,
 * its Esc and F5 keys, and its scrolling column. A helper builds the page from a spec whose
 * callbacks only count or log, so a test can tell what the bar and the keys asked for. Tests add
 * their content to the column first and then call show(), which also activates the window and
 * settles the layouts; positions and focus are read after that.
 */
#include "app/ui/hub_page.h"

#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/vr_page.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

constexpr VrIcon kGlyph{0xE5D5};

// A hub page shown in a window of its own, with counters for what its bar and keys asked for.
struct ShownPage {
    // No store: an intro shows, and keeps no choice.
    ProviderContainer container{{databaseProvider.overrideWithValue(std::shared_ptr<AppDatabase>())}};
    // The callbacks capture `this` and write to these counters, so a ShownPage must stay where it
    // was built and not be moved or copied.
    int backs = 0;
    int refreshes = 0;
    QStringList pressed;
    // Declared last and so destroyed first, while the container and the counters it was given are
    // still alive.
    std::unique_ptr<HubPage> page;

    explicit ShownPage(bool refreshes, QSize size = {420, 600}) {
        HubPageSpec spec{.title = QStringLiteral("Página"),
                         .buttons = {{kGlyph, QStringLiteral("Primero"), QStringLiteral("first"),
                                      [this] { pressed << QStringLiteral("first"); }},
                                     {kGlyph, QStringLiteral("Segundo"), QString(),
                                      [this] { pressed << QStringLiteral("second"); }, 44}},
                         .actions = {new QPushButton(QStringLiteral("Todo"))},
                         .onBack = [this] { ++backs; }};
        // Without a refresh callback the spec leaves onRefresh empty, which is how a page says
        // that it does not refresh. The parameter hides the counter of the same name, hence
        // `this->` inside the lambda.
        if (refreshes)
            spec.onRefresh = [this] { ++this->refreshes; };
        page = std::make_unique<HubPage>(container, std::move(spec));
        page->resize(size);
    }

    // Kept apart from the constructor so that tests can fill the page before it is laid out.
    // Geometry is not reliable until the layouts have settled.
    void show() {
        page->show();
        QApplication::setActiveWindow(page.get());
        settleLayouts();
    }
};

} // namespace

TEST(HubPage, TheBarHoldsTheWayBackTheTitleAndThePagesControlsInOrder) {
    ShownPage shown(false);
    shown.show();
    HubPageBar* bar = shown.page->bar();
    EXPECT_EQ(bar->title(), QStringLiteral("Página"));

    IconButton* first = shown.page->barButton(0);
    IconButton* second = shown.page->barButton(1);
    EXPECT_EQ(first->objectName(), QStringLiteral("first"));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Primero"));
    // No size was given for the first button, so it gets 48 by 48; the second asked for 44.
    EXPECT_EQ(first->size(), QSize(48, 48));
    // An empty third field in the spec leaves the button without an object name, so it cannot be
    // looked up by one.
    EXPECT_TRUE(second->objectName().isEmpty());
    EXPECT_EQ(second->size(), QSize(44, 44));
    QWidget* action = shown.page->barAction(0);
    EXPECT_TRUE(action->isVisible());
    // The page's other controls, then its buttons in the order given, stand after the arrow.
    EXPECT_LT(bar->backButton()->mapTo(bar, QPoint()).x(), action->mapTo(bar, QPoint()).x());
    EXPECT_LT(action->mapTo(bar, QPoint()).x(), first->mapTo(bar, QPoint()).x());
    EXPECT_LT(first->mapTo(bar, QPoint()).x(), second->mapTo(bar, QPoint()).x());

    // Clicked in the reverse of their order on the bar, so the log shows that each button runs its
    // own callback.
    QTest::mouseClick(second, Qt::LeftButton);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(shown.pressed, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    EXPECT_EQ(shown.backs, 1);
}

TEST(HubPage, EscGoesBackFromAnywhereOnThePage) {
    ShownPage shown(false);
    QVBoxLayout* column = shown.page->scrollingColumn(640, QMargins(16, 16, 16, 16));
    auto* field = new QLineEdit;
    column->addWidget(field);
    shown.show();
    field->setFocus();
    // The key is sent to the field, not to the page, so the page has to catch it from a focused
    // child.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(shown.backs, 1);
    QTest::keyClick(shown.page->barButton(0), Qt::Key_Escape);
    EXPECT_EQ(shown.backs, 2);
}

TEST(HubPage, F5ReadsThePageAgainOnlyWhenThePageRefreshes) {
    for (const bool refreshes : {true, false}) {
        SCOPED_TRACE(refreshes ? "refreshing page" : "page without refresh");
        ShownPage shown(refreshes);
        QVBoxLayout* column = shown.page->scrollingColumn(640, QMargins(16, 16, 16, 16));
        auto* field = new QLineEdit;
        column->addWidget(field);
        shown.show();
        // The key works wherever the focus is on the page, a field being typed in included.
        field->setFocus();
        // The count goes from 1 after the key in the field to 2 after the key on the page itself,
        // or stays at 0 when the page has no refresh.
        QTest::keyClick(field, Qt::Key_F5);
        EXPECT_EQ(shown.refreshes, refreshes ? 1 : 0);
        QTest::keyClick(shown.page.get(), Qt::Key_F5);
        EXPECT_EQ(shown.refreshes, refreshes ? 2 : 0);
    }
}

TEST(HubPage, TheColumnScrollsAtMostItsWidthCentredOnWideWindowsAndWholeOnNarrowOnes) {
    struct Case {
        int windowWidth;
        int expectedWidth;
    };
    // A 1200 px window leaves (1200 - 640) / 2 = 280 px on either side of the column. A 700 px
    // window still counts as narrow: the column takes all 700, although 640 was asked for, and
    // starts at 0.
    for (const Case& c : {Case{1200, 640}, Case{700, 700}}) {
        SCOPED_TRACE(c.windowWidth);
        ShownPage shown(false, {c.windowWidth, 500});
        QVBoxLayout* column = shown.page->scrollingColumn(640, QMargins(16, 8, 16, 24));
        auto* tall = new QWidget;
        tall->setObjectName(QStringLiteral("tall"));
        // Four times the window's height, so the page would have to grow if the content did not
        // scroll.
        tall->setMinimumHeight(2000);
        column->addWidget(tall);
        shown.show();

        auto* holder = shown.page->findChild<VrColumn*>();
        ASSERT_NE(holder, nullptr);
        QWidget* scroll = holder->child();
        EXPECT_EQ(scroll->width(), c.expectedWidth);
        EXPECT_EQ(scroll->mapTo(shown.page.get(), QPoint()).x(), (c.windowWidth - c.expectedWidth) / 2);
        // Under the bar, and the content scrolls rather than stretching the page.
        EXPECT_GE(holder->mapTo(shown.page.get(), QPoint()).y(), shown.page->bar()->height());
        EXPECT_LE(shown.page->height(), 500);
        // The left margin passed to scrollingColumn lies inside the scroll area, so the content
        // starts 16 px in.
        EXPECT_EQ(tall->mapTo(scroll, QPoint()).x(), 16);
    }
}

TEST(HubPage, TheIntroKeepsItsBoxMargins) {
    ShownPage shown(false);
    QVBoxLayout* column = shown.page->scrollingColumn(640, QMargins(0, 0, 0, 0));
    auto* intro = new ScreenIntro(QStringLiteral("prueba"), kGlyph, QStringLiteral("Prueba"),
                                  QStringLiteral("Para qué sirve."));
    shown.page->addIntro(column, intro, QMargins(16, 0, 16, 8));
    // The stretch takes up the spare height, so the intro's box keeps its natural height and the
    // sum below holds.
    column->addStretch(1);
    shown.show();
    // The intro sits in a box of its own that carries the margins: 16 px from the left, 0 from the
    // top, and a height of the intro plus 0 above and 8 below.
    EXPECT_EQ(intro->mapTo(intro->parentWidget(), QPoint()), QPoint(16, 0));
    EXPECT_EQ(intro->parentWidget()->height(), intro->height() + 8);
}
