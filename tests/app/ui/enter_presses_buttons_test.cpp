/*
 * Checks which keys click the focused button once the application-wide Enter handling is switched
 * on. Each case sends one key in turn to a push button, a tool button and a check box in the same
 * active window, then compares the click counts with what the case expects.
 */
#include "app/ui/enter_presses_buttons.h"

#include "app/ui/icon_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool presses;
};

class EnterPressesButtons : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EnterPressesButtons, OnTheFocusedPushOrToolButton) {
    // This runs again for each case, possibly in one process, so repeated calls must not add up:
    // the count expected below is exactly one click.
    pressFocusedButtonsWithEnter();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* push = new QPushButton(QStringLiteral("Ponerla"));
    auto* icon = new IconButton(VrIcon(), 24, QStringLiteral("Atrás"));
    icon->setFocusPolicy(Qt::StrongFocus);
    auto* tick = new QCheckBox(QStringLiteral("Recordarme"));
    layout->addWidget(push);
    layout->addWidget(icon);
    layout->addWidget(tick);
    int pushes = 0, icons = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++pushes; });
    QObject::connect(icon, &QToolButton::clicked, [&] { ++icons; });
    window.show();
    // Focus takes effect only in the active window, so this comes before the setFocus calls.
    QApplication::setActiveWindow(&window);

    const KeyCase& c = GetParam();
    push->setFocus();
    QTest::keyClick(push, c.key, c.modifiers);
    icon->setFocus();
    QTest::keyClick(icon, c.key, c.modifiers);
    tick->setFocus();
    QTest::keyClick(tick, c.key, c.modifiers);

    const int expected = c.presses ? 1 : 0;
    EXPECT_EQ(pushes, expected);
    EXPECT_EQ(icons, expected);
    // A tick box keeps Enter for the window's default button.
    EXPECT_FALSE(tick->isChecked());
}

// The name of each case becomes the suffix of its test name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Keys, EnterPressesButtons,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                                           // Ctrl+Enter charges the sale wherever the keys are.
                                           KeyCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, false},
                                           KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
