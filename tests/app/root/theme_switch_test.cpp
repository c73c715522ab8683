/*
 * Switches the theme while the real root is running and measures the contrast of its texts in a
 * picture of the window. Screens are built in the light theme and must follow the switch, so
 * labels found before it are looked at again after it.
 */
#include "app/ui/reduced_motion.h"
#include "support/contrast.h"
#include "support/root_harness.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The real root, built light; the theme is switched while it runs.
class ThemeSwitch : public ::testing::Test {
protected:
    // Every label on screen reads against what lies around it (4.5:1, icons 3:1); gives how many there were.
    int expectReadableTexts(const char* when) {
        return test::expectReadableTexts(&root.app(), root.app().grab().toImage(), QString::fromUtf8(when));
    }
    QLabel* label(const QString& text) {
        // Matches the whole text and skips labels on hidden pages, which may carry the same words.
        for (auto* label : root.app().findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(&root.app()))
                return label;
        return nullptr;
    }

    ScopedReduceMotion still{true};
    RootHarness root;
};

TEST_F(ThemeSwitch, TheSignInScreenStaysReadableAfterSwitchingToDarkAndBack) {
    ASSERT_TRUE(root.reach(QStringLiteral("/login")));
    // The count guards against a check that passes because it found no labels to measure.
    EXPECT_GT(expectReadableTexts("light"), 5);
    QLabel* heading = label(QStringLiteral("Entra a tu negocio"));
    ASSERT_NE(heading, nullptr);
    const QColor lightHeading = heading->palette().color(QPalette::WindowText);

    root.switchTo(ThemeMode::Dark);
    // The same label as before the switch, so the colour must have changed on a widget that was
    // already built.
    EXPECT_NE(heading->palette().color(QPalette::WindowText), lightHeading);
    EXPECT_GT(expectReadableTexts("dark"), 5);

    root.switchTo(ThemeMode::Light);
    // Switching back has to restore the exact colour, with nothing of the dark theme left on the
    // label.
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), lightHeading);
    expectReadableTexts("light again");
}

TEST_F(ThemeSwitch, TheShellStaysReadableAfterSwitchingToDark) {
    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/inicio")));
    ASSERT_NE(label(QStringLiteral("Verallo")), nullptr) << "the side bar's name";
    expectReadableTexts("light");

    root.switchTo(ThemeMode::Dark);
    EXPECT_GT(expectReadableTexts("dark"), 1);
}

} // namespace
