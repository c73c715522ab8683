/*
 * Drives a running shell through ShellHarness and checks what follows: the location, the selected
 * item, the layout, the help dialog, the animations and the calls made to the update service. The
 * fixture resets process-wide state before a test and empties the sale shortcut slots after it, so
 * one test doesn't hand its state to the next. Motion is reduced by default; the animation tests
 * switch it on, skip the intro and set the animation's time by hand instead of waiting. Where work
 * runs asynchronously, runUntil turns the event loop until the expected effect appears.
 */
#include "app/shell/shell_harness.h"

#include "app/ui/key_button.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>

#include "app/shell/nav_destinations.h"
#include "app/shell/shell_nav.h"
#include "app/shell/shortcuts_help.h"
#include "app/shell/tab_fade.h"
#include "app/shortcuts/app_shortcuts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/tour_target.h"
#include "app/ui/verallo_intro.h"

#include "support/event_loop.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using verallo::test::FakeUpdateService;
using verallo::test::ShellHarness;

namespace {

// The fake service is a member, so a test can set its answers before it creates the harness. That
// order matters, because the first shell starts its update work soon after it is shown.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetIntroPlayedForTesting();
        // First-frame work runs for one shell per process, so without this reset only the first
        // test to build a shell would see the update flow.
        Shell::resetFirstFrameWorkForTesting();
        setUpdateService(&updates);
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the installed pointer never refers to a dead
        // fake.
        setUpdateService(nullptr);
        // The accessors return references to the process-wide slots, and assigning null empties
        // them for the next test.
        saleSearchShortcut() = nullptr;
        saleCheckoutShortcut() = nullptr;
    }

    // The intro and the branch fade stand still unless a test asks for motion.
    ScopedReduceMotion still{true};
    FakeUpdateService updates;
};

} // namespace

TEST(NavDestinations, ItemsOpenTheirBranchesAndTheInventoryHighlightsProducts) {
    // Items and router branches are numbered differently at the end: item 3 opens branch 5, while
    // item 4 opens branch 4.
    const int branches[] = {0, 1, 2, 5, 4};
    for (int item = 0; item < kNavItemCount; ++item) {
        EXPECT_EQ(branchForNavItem(item), branches[item]);
        EXPECT_EQ(navIndexForBranch(branches[item]), item);
        EXPECT_EQ(navTabs()[size_t(item)].branch, branches[item]);
    }
    // Branch 3, the inventory, has no item of its own and lights up item 2. The way back differs,
    // since item 2 opens branch 2.
    EXPECT_EQ(navIndexForBranch(3), 2);
    EXPECT_EQ(navTabs()[2].label, QStringLiteral("Productos"));
}

TEST_F(ShellTest, SwitchesLayoutAtSevenHundredSixtyPixelsAndKeepsEveryBranchStack) {
    // 760 is the smallest wide width, and 759 below is the largest narrow one.
    ShellHarness h({760, 800});
    h.router().go(QStringLiteral("/productos/7"));
    h.router().go(QStringLiteral("/venta"));
    QWidget* sale = h.router().currentScreen();
    EXPECT_TRUE(h.shell().isWide());
    EXPECT_TRUE(h.shell().sideNav()->isVisible());
    EXPECT_FALSE(h.shell().bottomBar()->isVisible());

    h.resize({759, 800});
    EXPECT_FALSE(h.shell().isWide());
    EXPECT_FALSE(h.shell().sideNav()->isVisible());
    EXPECT_TRUE(h.shell().bottomBar()->isVisible());
    // Comparing pointers shows that the page itself survives the change of layout; a rebuilt page
    // would have lost what was typed into it.
    EXPECT_EQ(h.router().currentScreen(), sale);
    EXPECT_EQ(h.shell().bottomBar()->selectedItem(), 1);

    // The products branch was left at /productos/7 before the resize, so selecting its item
    // returns there and not to the list.
    h.shell().selectItem(2);
    EXPECT_EQ(h.location(), QStringLiteral("/productos/7"));
    h.resize({1280, 800});
    EXPECT_TRUE(h.shell().isWide());
    EXPECT_EQ(h.location(), QStringLiteral("/productos/7"));
    EXPECT_EQ(h.shell().sideNav()->selectedItem(), 2);
}

TEST_F(ShellTest, ContentIsCentredInSeventeenHundredPixelsBesideTheSideBar) {
    ShellHarness h({2000, 800});
    const QRect content = h.shell().tabFade()->geometry();
    EXPECT_EQ(content.width(), 1700);
    // The content area starts one pixel after the side bar. Whatever exceeds 1700 pixels there is
    // split evenly between both sides, and integer division drops an odd pixel.
    const int left = SideNav::kWidth + 1;
    EXPECT_EQ(content.left(), left + (2000 - left - 1700) / 2);
    h.resize({420, 800});
    // Below the limit the content takes the full width of the window, as no side bar stands beside
    // it.
    EXPECT_EQ(h.shell().tabFade()->geometry().width(), 420);
    // QRect::bottom() is top + height - 1, hence the -1 for a bar that touches the lower edge.
    EXPECT_EQ(h.shell().bottomBar()->geometry().bottom(), h.shell().introOverlay()->child()->height() - 1);
}

TEST_F(ShellTest, ReselectingTheCurrentItemResetsItsBranchAndOtherItemsKeepTheirStack) {
    ShellHarness h;
    h.router().go(QStringLiteral("/productos/7"));
    h.shell().selectItem(0);
    EXPECT_EQ(h.location(), QStringLiteral("/inicio"));
    h.shell().selectItem(2);
    EXPECT_EQ(h.location(), QStringLiteral("/productos/7"));
    // Item 2 is now the current one, so the same call that just restored the stack pops it to the
    // branch's root.
    h.shell().selectItem(2);
    EXPECT_EQ(h.location(), QStringLiteral("/productos"));
}

TEST_F(ShellTest, AGuardedPageIsAskedBeforeABranchResetClosesItButNotWhenItIsOnlyLeftBehind) {
    ShellHarness h;
    h.router().go(QStringLiteral("/productos/7"));
    QPointer<QWidget> form = h.router().currentScreen();
    bool dirty = true;
    bool answer = false;
    int asked = 0;
    // The first function says at once whether there is something to lose; the second is a
    // coroutine that asks and returns whether the page may close. The counter tells how often the
    // shell got as far as asking.
    h.router().setLeaveGuard(form, LeaveGuard{[&] { return dirty; },
                                              [&]() -> QCoro::Task<bool> {
                                                  ++asked;
                                                  co_return answer;
                                              }});

    // Another branch keeps the form in its stack: nothing is lost, nothing is asked.
    h.shell().selectItem(0);
    EXPECT_EQ(h.location(), QStringLiteral("/inicio"));
    h.shell().selectItem(2);
    EXPECT_EQ(h.location(), QStringLiteral("/productos/7"));
    EXPECT_EQ(asked, 0);

    // Reselecting the branch would close it: the user keeps it.
    h.shell().selectItem(2);
    ASSERT_TRUE(test::runUntil([&] { return asked == 1; }));
    // Gives the refused reset one more turn, so a page closed despite the answer would show in the
    // location.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.location(), QStringLiteral("/productos/7"));

    answer = true;
    h.shell().selectItem(2);
    // The answer comes from a coroutine, so the location may change only in a later turn of the
    // event loop.
    ASSERT_TRUE(test::runUntil([&] { return h.location() == QStringLiteral("/productos"); }));
    // The count includes the refusal above: an earlier "no" isn't remembered, and a new
    // reselection asks again.
    EXPECT_EQ(asked, 2);

    // Nothing to lose: closed at once.
    h.router().go(QStringLiteral("/productos/8"));
    // The asking function is left empty because it isn't needed when the first one returns false.
    // The location is then read without turning the event loop, which proves that this path is
    // synchronous.
    h.router().setLeaveGuard(h.router().currentScreen(), LeaveGuard{[] { return false; }, {}});
    h.shell().selectItem(2);
    EXPECT_EQ(h.location(), QStringLiteral("/productos"));
}

TEST_F(ShellTest, TheInventoryHighlightsProductsInBothBars) {
    ShellHarness h;
    // Reached through the router and not through an item, so the bars have to follow the branch to
    // find their selection.
    h.router().go(QStringLiteral("/inventario"));
    EXPECT_EQ(h.shell().sideNav()->selectedItem(), 2);
    EXPECT_TRUE(h.shell().sideNav()->row(2)->isSelected());
    EXPECT_EQ(h.shell().bottomBar()->selectedItem(), 2);
    // From the inventory, "Productos" is another branch: it opens the products list, not a reset inventory.
    h.shell().selectItem(2);
    EXPECT_EQ(h.location(), QStringLiteral("/productos"));
}

TEST_F(ShellTest, TappingTheBarsSelectsTheirItems) {
    ShellHarness h;
    // Row 3 leads to branch 5, so this click also passes through the mapping from items to
    // branches.
    QTest::mouseClick(h.shell().sideNav()->row(3), Qt::LeftButton);
    EXPECT_EQ(h.location(), QStringLiteral("/ventas"));
    h.resize({420, 800});
    QTest::mouseClick(h.shell().bottomBar()->item(4), Qt::LeftButton);
    EXPECT_EQ(h.location(), QStringLiteral("/mas"));
    EXPECT_EQ(h.shell().bottomBar()->selectedItem(), 4);
}

namespace {

// One key press with its starting state and its whole outcome. Effects that a case doesn't expect
// are listed too, as zero or false, so a key that does two things at once fails.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The text the event carries, set apart from the key because a layout can produce "?" from a
    // key other than Key_Question.
    QString text;
    bool inField;
    // Whether a sale screen's actions are registered while the key is pressed.
    bool fillSlots;
    // What follows: the location, whether the help is open, the slot runs and the field's text.
    QString location;
    bool help;
    int searches;
    int checkouts;
    QString fieldText;
};

} // namespace

TEST_F(ShellTest, EachShortcutSentToARunningShellDoesWhatItShould) {
    // The harness starts here, so a case that expects this location says that the key switched
    // nothing.
    const QString home = QStringLiteral("/inicio");
    const auto ctrl = Qt::ControlModifier;
    const auto none = Qt::NoModifier;
    // Digits count from 1 and items from 0: Ctrl+4 selects item 3, which opens branch 5 at
    // /ventas. Keypad keys differ from the main ones by KeypadModifier, and the cases expect them
    // to be left alone.
    const std::vector<KeyCase> cases = {
        {"Ctrl+1..5 by number", Qt::Key_3, ctrl, {}, false, false, "/productos", false, 0, 0, {}},
        {"Ctrl+3 while typing", Qt::Key_3, ctrl, {}, true, false, "/productos", false, 0, 0, {}},
        {"Ctrl+4 is Mis ventas", Qt::Key_4, ctrl, {}, false, false, "/ventas", false, 0, 0, {}},
        {"Ctrl+5", Qt::Key_5, ctrl, {}, false, false, "/mas", false, 0, 0, {}},
        {"keypad Ctrl+3", Qt::Key_3, ctrl | Qt::KeypadModifier, {}, false, false, home, false, 0, 0, {}},
        {"V", Qt::Key_V, none, "v", false, false, "/venta", false, 0, 0, {}},
        {"P", Qt::Key_P, none, "p", false, false, "/productos", false, 0, 0, {}},
        {"H", Qt::Key_H, none, "h", false, false, "/ventas", false, 0, 0, {}},
        {"N", Qt::Key_N, none, "n", false, false, "/mas", false, 0, 0, {}},
        {"P while typing types", Qt::Key_P, none, "p", true, false, home, false, 0, 0, "p"},
        {"Alt+V", Qt::Key_V, Qt::AltModifier, "v", false, false, home, false, 0, 0, {}},
        {"Shift+V", Qt::Key_V, Qt::ShiftModifier, "V", false, false, home, false, 0, 0, {}},
        {"F1", Qt::Key_F1, none, {}, false, false, home, true, 0, 0, {}},
        {"F1 while typing", Qt::Key_F1, none, {}, true, false, home, true, 0, 0, {}},
        {"?", Qt::Key_Question, Qt::ShiftModifier, "?", false, false, home, true, 0, 0, {}},
        {"? on another layout", Qt::Key_Apostrophe, none, "?", false, false, home, true, 0, 0, {}},
        {"Shift+/", Qt::Key_Slash, Qt::ShiftModifier, {}, false, false, home, true, 0, 0, {}},
        {"? while typing types", Qt::Key_Question, Qt::ShiftModifier, "?", true, false, home, false, 0, 0,
         "?"},
        {"/ without a sale screen", Qt::Key_Slash, none, "/", false, false, home, false, 0, 0, {}},
        {"/ with a sale screen", Qt::Key_Slash, none, "/", false, true, home, false, 1, 0, {}},
        {"/ while typing types", Qt::Key_Slash, none, "/", true, true, home, false, 0, 0, "/"},
        {"Ctrl+F", Qt::Key_F, ctrl, {}, true, true, home, false, 1, 0, {}},
        {"Ctrl+F without a sale screen", Qt::Key_F, ctrl, {}, false, false, home, false, 0, 0, {}},
        {"Ctrl+Enter", Qt::Key_Return, ctrl, {}, false, true, home, false, 0, 1, {}},
        {"Ctrl+Enter while typing", Qt::Key_Return, ctrl, {}, true, true, home, false, 0, 1, {}},
        {"keypad Ctrl+Enter",
         Qt::Key_Enter,
         ctrl | Qt::KeypadModifier,
         {},
         false,
         true,
         home,
         false,
         0,
         0,
         {}},
        {"Esc is the toolkit's", Qt::Key_Escape, none, {}, false, true, home, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shell per case keeps an open help dialog, a changed location or typed text from
        // reaching the next one.
        ShellHarness h;
        int searches = 0;
        int checkouts = 0;
        // Declared after the counters its actions refer to, so it's destroyed before them and
        // releases the slots at the end of the case.
        std::optional<SaleShortcutsScope> scope;
        if (c.fillSlots)
            scope.emplace([&] { ++searches; }, [&] { ++checkouts; });
        if (c.inField)
            h.focusField();
        else
            h.focusShell();
        // Read once, so the release goes to the same widget as the press even if the press opened
        // the help and moved the focus.
        QWidget* target = h.focused();
        // Built by hand because QTest derives the text from the key, and some cases need a key and
        // a text that don't match.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        // Delivery is synchronous. A key press that the focused widget ignores travels up to its
        // parents, which is how a shortcut can reach the shell from inside a field.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, c.text);
        QApplication::sendEvent(target, &release);
        EXPECT_EQ(h.location(), c.location);
        EXPECT_EQ(h.shell().helpDialog() != nullptr, c.help);
        EXPECT_EQ(searches, c.searches);
        EXPECT_EQ(checkouts, c.checkouts);
        // field() looks at the page shown now: after Ctrl+3 that is the products page, whose own
        // field is still empty.
        if (c.inField)
            EXPECT_EQ(qobject_cast<QLineEdit*>(h.field())->text(), c.fieldText);
    }
}

TEST_F(ShellTest, HoldingAKeySwitchesOnceAndTheNarrowLayoutHasNoShortcuts) {
    ShellHarness h;
    h.focusShell();
    // The last argument marks the event as an auto-repeat, as sent while a key is held down. Alone
    // it must do nothing.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"), true);
    QApplication::sendEvent(h.focused(), &held);
    EXPECT_EQ(h.location(), QStringLiteral("/inicio"));
    QTest::keyClick(h.focused(), Qt::Key_V);
    EXPECT_EQ(h.location(), QStringLiteral("/venta"));

    // The same keys work on the wide layout, so the unchanged location and the missing dialog come
    // from the width alone.
    h.resize({420, 800});
    QTest::keyClick(h.focused(), Qt::Key_P);
    QTest::keyClick(h.focused(), Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(h.focused(), Qt::Key_F1);
    EXPECT_EQ(h.location(), QStringLiteral("/venta"));
    EXPECT_EQ(h.shell().helpDialog(), nullptr);
}

TEST_F(ShellTest, TheWideShellTakesTheFocusWhenNothingHoldsIt) {
    ShellHarness h;
    // No test code has set a focus yet, so the shell must have taken it while the harness was
    // being shown. Without it, key presses would have no receiver in a new window.
    EXPECT_EQ(h.window()->focusWidget(), &h.shell());
}

TEST_F(ShellTest, TheHelpListsEveryShortcutOpensOnceAndClosesWithEntendido) {
    ShellHarness h;
    h.shell().showHelp();
    SoftDialog* dialog = h.shell().helpDialog();
    ASSERT_NE(dialog, nullptr);
    // A second request while the help is open must keep the existing dialog and not stack another
    // on top.
    h.shell().showHelp();
    EXPECT_EQ(h.shell().helpDialog(), dialog);
    // The dialog covers the whole window and holds the keys while it is open.
    EXPECT_EQ(dialog->geometry(), h.window()->rect());
    // V would open /venta if the press got past the dialog to the shell.
    QTest::keyClick(h.focused(), Qt::Key_V);
    EXPECT_EQ(h.location(), QStringLiteral("/inicio"));

    // The comparison is ordered, so it pins the sequence of the key caps as well as their texts.
    QStringList keys;
    for (auto* cap : dialog->findChildren<KeyCap*>())
        keys << cap->keys();
    EXPECT_EQ(keys, (QStringList{"I", "V", "P", "H", "N", "Ctrl 1 a 5", "/  o  Ctrl F", "Ctrl Enter", "Esc",
                                 "?  o  F1"}));
    for (auto* cap : dialog->findChildren<KeyCap*>())
        EXPECT_GE(cap->width(), KeyCap::kMinWidth);

    KeyButton* close = nullptr;
    for (auto* button : dialog->findChildren<KeyButton*>())
        if (button->spec().label == QStringLiteral("Entendido"))
            close = button;
    ASSERT_NE(close, nullptr);
    // The spy has to be connected before the press, or it would miss the signal.
    QSignalSpy closed(dialog, &SoftDialog::closed);
    ASSERT_TRUE(close->accessibleNodePress());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ShellTest, SideBarRowsAreReachedWithTabAndPressedWithEnterOrSpace) {
    ShellHarness h;
    SideNav* nav = h.shell().findChild<SideNav*>();
    ASSERT_NE(nav, nullptr);
    // TabFocus without ClickFocus means that a mouse click on a row leaves the focus where it was,
    // while the keyboard can still reach the row.
    for (int item = 0; item < kNavItemCount; ++item)
        EXPECT_EQ(nav->row(item)->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(nav->helpButton()->focusPolicy(), Qt::TabFocus);
    nav->row(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(h.focused(), Qt::Key_Return);
    EXPECT_EQ(h.location(), QStringLiteral("/productos"));
    // Return and Space are tried on different rows, so each press has to change the location to
    // pass.
    nav->row(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(h.focused(), Qt::Key_Space);
    EXPECT_EQ(h.location(), QStringLiteral("/venta"));
    // The shortcuts still reach the shell from a focused row.
    QTest::keyClick(h.focused(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(h.location(), QStringLiteral("/mas"));
    nav->helpButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(h.focused(), Qt::Key_Return);
    EXPECT_NE(h.shell().helpDialog(), nullptr);
}

TEST_F(ShellTest, SideBarRowsAnnounceTheirLabelAndSelectionAndShowTheirHint) {
    ShellHarness h;
    for (int item = 0; item < kNavItemCount; ++item) {
        SideNavRow* row = h.shell().sideNav()->row(item);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_EQ(node->text(QAccessible::Name), navTabs()[size_t(item)].label);
        // The harness opens at /inicio, so item 0 alone may report itself as selected.
        EXPECT_EQ(node->state().selected, item == 0);
    }
}

TEST_F(ShellTest, TourTargetsFollowTheShownBar) {
    ShellHarness h;
    // The ids carry the item's number, as in nav.3, and resolve to whichever bar is on display. A
    // tour can therefore use the same ids in both layouts.
    for (int item = 0; item < kNavItemCount; ++item)
        EXPECT_EQ(TourTarget::target(QStringLiteral("nav.%1").arg(item)), h.shell().sideNav()->row(item));
    EXPECT_EQ(TourTarget::target(QStringLiteral("nav.atajos")), h.shell().sideNav()->helpButton());

    h.resize({420, 800});
    for (int item = 0; item < kNavItemCount; ++item)
        EXPECT_EQ(TourTarget::target(QStringLiteral("nav.%1").arg(item)), h.shell().bottomBar()->item(item));
    // The narrow layout offers no help button, so the id resolves to null and whoever asks for it
    // has to cope with that.
    EXPECT_EQ(TourTarget::target(QStringLiteral("nav.atajos")), nullptr);
}

TEST_F(ShellTest, SelectionBarGrowsOverOneHundredEightyMillisecondsAndPillsOverTwoHundredSixty) {
    // Lifts the fixture's reduced motion for this test. Being the inner guard, it ends before the
    // outer one.
    ScopedReduceMotion motion(false);
    ShellHarness h;
    // With motion on and its played flag reset, the intro would run here; the test needs the shell
    // behind it.
    h.shell().introOverlay()->skip();
    SideNavRow* row = h.shell().sideNav()->row(1);
    // The bottom bar is hidden at this width, but its items follow the selection too, so both
    // animations can be checked in one shell.
    NavItem* item = h.shell().bottomBar()->item(1);
    h.shell().selectItem(1);
    EXPECT_EQ(row->barAnimation()->duration(), 180);
    // No event loop turn has passed since the selection, so the bar is still at its starting
    // height.
    EXPECT_EQ(row->barHeight(), 0);
    // Jumps to the end instead of waiting, which keeps the test independent of the machine's
    // speed.
    row->barAnimation()->setCurrentTime(180);
    EXPECT_DOUBLE_EQ(row->barHeight(), 22);
    EXPECT_EQ(item->animation()->duration(), 260);
    item->animation()->setCurrentTime(260);
    EXPECT_DOUBLE_EQ(item->pillWidth(), item->width() - 4);
    NavItem* old = h.shell().bottomBar()->item(0);
    // The item that loses the selection runs the same animation down to a width of zero.
    old->animation()->setCurrentTime(260);
    EXPECT_EQ(old->pillWidth(), 0);
}

TEST_F(ShellTest, BottomBarLabelsKeepTheirSizeAndShrinkOnlyToFit) {
    ShellHarness h({420, 800});
    for (int i = 0; i < kNavItemCount; ++i) {
        NavItem* item = h.shell().bottomBar()->item(i);
        EXPECT_EQ(item->height(), NavItem::kHeight);
        EXPECT_LE(item->labelFont().pixelSize(), 11);
        // The label has to fit the item less 4 pixels. The extra half pixel allows for text widths
        // being fractional while item widths are whole.
        EXPECT_LE(QFontMetricsF(item->labelFont()).horizontalAdvance(navTabs()[size_t(i)].label),
                  item->width() - 4 + 0.5);
    }
    // A narrower window leaves less room per item, so the longer label "Mis ventas" is the one
    // measured again.
    h.resize({320, 800});
    const NavItem* narrow = h.shell().bottomBar()->item(3);
    EXPECT_LE(QFontMetricsF(narrow->labelFont()).horizontalAdvance(QStringLiteral("Mis ventas")),
              narrow->width() - 4 + 0.5);
}

TEST_F(ShellTest, BranchFadeSlidesFromTheSideOfTheBranchOrder) {
    ScopedReduceMotion motion(false);
    ShellHarness h;
    h.shell().introOverlay()->skip();
    TabFade* fade = h.shell().tabFade();
    // A progress of 1 is the resting state, so creating the shell doesn't count as a switch of
    // branches.
    EXPECT_EQ(fade->progress(), 1);
    // Starting from branch 0, the items lead to branches 1, 0, 5 and 4. The direction is the sign
    // of each difference: 1, -1, 1, -1.
    struct Step {
        int item;
        int direction;
    };
    // Mis ventas (branch 5) to Mi negocio (branch 4) comes from the left although the item is to the right.
    for (const Step step : {Step{1, 1}, Step{0, -1}, Step{3, 1}, Step{4, -1}}) {
        h.shell().selectItem(step.item);
        EXPECT_EQ(fade->direction(), step.direction);
        EXPECT_EQ(fade->animation()->duration(), 200);
        // The new page starts 14 pixels to the right for direction 1 and 14 to the left for -1,
        // fully transparent. Both the offset and the child's position are checked, as the offset
        // alone wouldn't prove that the child moves.
        EXPECT_DOUBLE_EQ(fade->offset(), 14.0 * step.direction);
        EXPECT_EQ(fade->opacity(), 0);
        EXPECT_EQ(fade->child()->x(), 14 * step.direction);
        // Finishing the fade also returns it to rest, so the next step starts from a clean state.
        fade->animation()->setCurrentTime(200);
        EXPECT_EQ(fade->offset(), 0);
        EXPECT_EQ(fade->opacity(), 1);
        EXPECT_EQ(fade->child()->x(), 0);
    }
}

TEST_F(ShellTest, UnderReducedMotionBranchesSwitchWithoutAnimation) {
    ShellHarness h;
    h.shell().selectItem(3);
    // Read straight after the switch: the fade is already complete, with no frame in between.
    EXPECT_EQ(h.shell().tabFade()->progress(), 1);
    EXPECT_EQ(h.shell().tabFade()->animation()->state(), QAbstractAnimation::Stopped);
}

TEST_F(ShellTest, FirstShellOfTheRunReportsTheInstalledUpdateOnceAndOffersTheNextOne) {
    updates.installed = QStringLiteral("1.4.0");
    // The number identifies the update in the fake's log, and the last value says whether it is
    // mandatory.
    updates.available = AppUpdate{42, QStringLiteral("1.5.0"), false};
    {
        ShellHarness h;
        ASSERT_TRUE(test::runUntil([&] { return updates.prompts == 1; }));
        EXPECT_EQ(h.messages, QStringList{QStringLiteral("Verallo se actualizó a la versión 1.4.0")});
        // The order is fixed: the finished install is handled first, then the check runs, and the
        // snooze is looked up before the prompt appears.
        EXPECT_EQ(updates.calls, (QStringList{"finish", "check", "snoozed 42", "prompt 42"}));
    }
    updates.calls.clear();
    // A second shell in the same process, without a reset in between, stands for one that is
    // rebuilt later in the run.
    ShellHarness later;
    // Absence can't be waited for, so two turns give unwanted work a chance to appear.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.messages.isEmpty());
    EXPECT_TRUE(updates.calls.isEmpty());
}

TEST_F(ShellTest, ASnoozedUpdateIsNotOfferedUnlessMandatory) {
    struct Case {
        bool mandatory;
        bool snoozed;
        QStringList calls;
    };
    // A mandatory update skips the snooze lookup altogether, which is why "snoozed 7" is missing
    // from its calls.
    const Case cases[] = {
        {false, true, {"finish", "check", "snoozed 7"}},
        {true, true, {"finish", "check", "prompt 7"}},
        {false, false, {"finish", "check", "snoozed 7", "prompt 7"}},
    };
    for (const auto& c : cases) {
        // Several shells are built in this one test, and only the first would run the update flow
        // without the reset.
        Shell::resetFirstFrameWorkForTesting();
        updates.calls.clear();
        updates.available = AppUpdate{7, QStringLiteral("2.0.0"), c.mandatory};
        updates.snoozed = c.snoozed;
        ShellHarness h;
        ASSERT_TRUE(test::runUntil([&] { return updates.calls.size() == c.calls.size(); }));
        // Reaching the expected number isn't enough: one more turn lets a surplus call, such as an
        // unwanted prompt, show up.
        QCoreApplication::processEvents();
        EXPECT_EQ(updates.calls, c.calls);
        EXPECT_TRUE(h.messages.isEmpty());
    }
}

TEST_F(ShellTest, AFailedUpdateCheckLeavesTheShellRunning) {
    updates.installed = QStringLiteral("1.4.0");
    updates.checkFails = true;
    ShellHarness h;
    // The two calls are the finished install and the failing check. The install is reported before
    // the check, so its message appears in spite of the failure.
    ASSERT_TRUE(test::runUntil([&] { return updates.calls.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.messages.size(), 1);
    EXPECT_EQ(updates.prompts, 0);
    h.shell().selectItem(1);
    EXPECT_EQ(h.location(), QStringLiteral("/venta"));
}

// "Muy grande" on a wide window: the side bar keeps its width, its destinations read whole and in one size
// (the selected one in bold too), and "Atajos de teclado" wraps onto a taller button rather than lose its
// end.
TEST_F(ShellTest, TheSideBarReadsInOneSizeAndWholeAtEveryTextScale) {
    // Text scale and theme are process-wide, so they have to be put back for later tests. Declared
    // before the harness, this is destroyed after it, when no shell is left to lay out again.
    struct Restore {
        ~Restore() {
            setTextScale(1.0);
            applyTheme(buildTheme(Brightness::Light, false));
        }
    } restore;
    ShellHarness h({1366, 768});
    SideNav* nav = h.shell().sideNav();
    // The products give 1.495 and 1.69, so the last scale is the largest and the checks after the
    // loop run at it.
    for (const double scale : {1.0, 1.15, 1.3, 1.3 * 1.15, 1.3 * 1.3}) {
        setTextScale(scale);
        applyTheme(buildTheme(Brightness::Light, false));
        verallo::test::settleLayouts();
        // Each item is selected in turn, because the bold label is wider and may be the one that
        // no longer fits.
        for (int selected = 0; selected < kNavItemCount; ++selected) {
            h.shell().selectItem(selected);
            QCoreApplication::processEvents();
            // Row 0 is the reference for the others: if one row shrinks its label or drops its
            // hint, all must do the same.
            const int size = nav->row(0)->shownLabelFont().pixelSize();
            for (int item = 0; item < kNavItemCount; ++item) {
                SideNavRow* row = nav->row(item);
                EXPECT_EQ(row->shownLabel(), navTabs()[size_t(item)].label)
                    << "scale " << scale << ", item " << item << ", " << selected << " selected";
                EXPECT_EQ(row->shownLabelFont().pixelSize(), size)
                    << "scale " << scale << ", item " << item << ", " << selected << " selected";
                EXPECT_EQ(row->showsHint(), nav->row(0)->showsHint()) << "scale " << scale;
            }
        }
        QWidget* help = nav->helpButton();
        // heightForWidth() is the height the wrapped text needs at the button's present width, so
        // a lower button would cut off a line.
        EXPECT_GE(help->height(), help->heightForWidth(help->width())) << "scale " << scale;
        EXPECT_TRUE(help->isVisibleTo(nav));
        EXPECT_LE(help->geometry().bottom(), nav->height()) << "scale " << scale;
    }
    EXPECT_GT(nav->helpButton()->height(), 40) << "two lines at the largest size";
    // The labels never read smaller than at the normal size: the hints step aside first.
    EXPECT_GE(nav->row(4)->shownLabelFont().pixelSize(), 17);
    // Still at scale 1.69: the hint gives up its room so the label can stay large.
    EXPECT_FALSE(nav->row(4)->showsHint());
    // Back at normal size the hint must return, so hiding it isn't a one-way change.
    setTextScale(1.0);
    applyTheme(buildTheme(Brightness::Light, false));
    EXPECT_TRUE(nav->row(4)->showsHint());
}
