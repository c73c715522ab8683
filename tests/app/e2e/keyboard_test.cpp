#include "app/router/app_routes.h"
#include "app/shell/shell.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "features/auth/ui/login_screen.h"
#include "support/event_loop.h"
#include "support/root_harness.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Where a key goes, as the toolkit sends it: the focused widget, or the window when nothing holds the focus.
QWidget* keyTarget(QWidget* window) {
    QWidget* focused = window->focusWidget();
    return focused ? focused : window;
}

void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(keyTarget(window), key, modifiers);
}

// Presses Tab until `target` holds the focus, recording every stop; false after a round without it.
bool tabTo(QWidget* window, QWidget* target, QList<QWidget*>& stops) {
    for (int i = 0; i < 40; ++i) {
        press(window, Qt::Key_Tab);
        stops << window->focusWidget();
        if (window->focusWidget() == target)
            return true;
    }
    return false;
}

class KeyboardOnly : public ::testing::Test {
protected:
    ScopedReduceMotion still{true};

    // Signs in on `root`, reaches the start with the window active and opens the shortcuts help with F1.
    void openHelp(RootHarness& root, QWidget*& window, QPointer<SoftDialog>& help) {
        root.signIn();
        ASSERT_TRUE(root.reach(QStringLiteral("/inicio")));
        window = &root.app();
        QApplication::setActiveWindow(window);
        press(window, Qt::Key_F1);
        auto* shell = window->findChild<Shell*>();
        ASSERT_NE(shell, nullptr);
        help = shell->helpDialog();
        ASSERT_NE(help, nullptr);
    }
};

TEST_F(KeyboardOnly, TheSignInScreenIsFilledWithTabAndSentWithEnterOnItsButton) {
    RootHarness root;
    ASSERT_TRUE(root.reach(QStringLiteral("/login")));
    QWidget* window = &root.app();
    QApplication::setActiveWindow(window);
    auto* screen = window->findChild<LoginScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runUntil([&] { return screen->isOpened(); }));

    QList<QWidget*> stops;
    ASSERT_TRUE(tabTo(window, screen->emailField(), stops));
    QTest::keyClicks(keyTarget(window), RootHarness::kEmail);
    stops.clear();
    ASSERT_TRUE(tabTo(window, screen->passwordField(), stops));
    EXPECT_EQ(stops.size(), 1) << "the password follows the e-mail";
    QTest::keyClicks(keyTarget(window), RootHarness::kPassword);
    stops.clear();
    ASSERT_TRUE(tabTo(window, screen->mainButton(), stops));
    EXPECT_EQ(stops, (QList<QWidget*>{screen->rememberBox(), screen->mainButton()}));
    EXPECT_EQ(screen->mainButton()->spec().label, QStringLiteral("Entrar"));

    press(window, Qt::Key_Return);
    EXPECT_TRUE(root.reach(QStringLiteral("/inicio")));
}

TEST_F(KeyboardOnly, AfterTheShortcutsHelpClosesWithEscCtrl3SwitchesBranch) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        ScopedReduceMotion motion{!animated};
        RootHarness root;
        QWidget* window = nullptr;
        QPointer<SoftDialog> help;
        ASSERT_NO_FATAL_FAILURE(openHelp(root, window, help));
        press(window, Qt::Key_Escape);
        ASSERT_TRUE(help.isNull() || help->isClosing());
        press(window, Qt::Key_3, Qt::ControlModifier);
        EXPECT_TRUE(root.reach(QStringLiteral("/productos")));
        // Still so once the dialog has gone for good.
        runUntil([&] { return help.isNull(); });
        press(window, Qt::Key_2, Qt::ControlModifier);
        EXPECT_TRUE(root.reach(QStringLiteral("/venta")));
    }
}

TEST_F(KeyboardOnly, TheShortcutsHelpsButtonIsOneTabAwayAndEnterClosesIt) {
    RootHarness root;
    QWidget* window = nullptr;
    QPointer<SoftDialog> help;
    ASSERT_NO_FATAL_FAILURE(openHelp(root, window, help));
    press(window, Qt::Key_Tab);
    auto* close = qobject_cast<KeyButton*>(window->focusWidget());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->spec().label, QStringLiteral("Entendido"));
    press(window, Qt::Key_Return);
    EXPECT_TRUE(help.isNull() || help->isClosing());
    press(window, Qt::Key_4, Qt::ControlModifier);
    EXPECT_TRUE(root.reach(QStringLiteral("/ventas")));
}

// A letter moves to its destination, and so does every letter after it: the page reached (the history with
// its search field, say) does not keep the keys.
TEST_F(KeyboardOnly, EveryLetterShortcutMovesNotOnlyTheFirst) {
    RootHarness root;
    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/inicio")));
    QWidget* window = &root.app();
    QApplication::setActiveWindow(window);
    const QList<QPair<Qt::Key, QString>> steps = {
        {Qt::Key_H, QStringLiteral("/ventas")}, {Qt::Key_P, QStringLiteral("/productos")},
        {Qt::Key_H, QStringLiteral("/ventas")}, {Qt::Key_N, QStringLiteral("/mas")},
        {Qt::Key_H, QStringLiteral("/ventas")}, {Qt::Key_I, QStringLiteral("/inicio")}};
    for (const auto& [key, location] : steps) {
        press(window, key);
        EXPECT_TRUE(root.reach(location)) << location.toStdString();
        // What the page does once shown (a deferred focus) has run.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QWidget* focused = window->focusWidget();
        EXPECT_FALSE(qobject_cast<QLineEdit*>(focused))
            << location.toStdString() << " put the keys in " << focused->objectName().toStdString();
    }
}

} // namespace
