/*
 * Checks that colours, fonts and widgets taken from one theme follow a later change of brightness,
 * contrast or text scale. Colour and font values hold what they were taken with and give the
 * present one through current(), while widgets styled through the setters are updated in place.
 * Theme and text scale are shared by the whole process, so the fixture starts on the light theme
 * and puts both back afterwards.
 */
#include "app/theme/theme_changes.h"

#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

class ThemeChangesTest : public ::testing::Test {
protected:
    ThemeChangesTest() { applyTheme(buildTheme(Brightness::Light, false)); }
    ~ThemeChangesTest() override {
        // The scale goes back first, so that the light theme applied next is built at 1.0 and no
        // later test starts with enlarged fonts.
        setTextScale(1.0);
        applyTheme(buildTheme(Brightness::Light, false));
    }
    static void switchTo(Brightness brightness, bool highContrast = false) {
        applyTheme(buildTheme(brightness, highContrast));
    }
};

TEST_F(ThemeChangesTest, ColoursOfTheThemeRememberTheirRoleAndOpacity) {
    const ThemeColor tint = withOpacity(AppColors::accent(), 0.12);
    const ThemeColor fixed(QColor(0x12, 0x34, 0x56));
    switchTo(Brightness::Dark);
    EXPECT_EQ(QColor(tint), withOpacity(QColor(0x16, 0x68, 0xF0), 0.12)) << "the value it was taken with";
    // Role and opacity must both survive: a colour that remembered just its role would come back
    // opaque here, and one that remembered just its value would keep that of the light theme.
    EXPECT_EQ(QColor(tint.current()), withOpacity(QColor(0x3B, 0x82, 0xFF), 0.12));
    EXPECT_EQ(QColor(fixed.current()), QColor(0x12, 0x34, 0x56));
    switchTo(Brightness::Light, true);
    EXPECT_EQ(QColor(AppColors::separator().current()), QColor(0x7D, 0x8D, 0xAE));
}

TEST_F(ThemeChangesTest, FontsOfTheThemeFollowTheTextScaleUnlessKeptAtTheirBaseSize) {
    const ThemeFont body = appTextTheme().bodyMedium.font;
    const ThemeFont kept = body.atBaseSize();
    setTextScale(1.3);
    // 15 px is the size at scale 1.0. At 1.3 it is 19.5, which rounds to 20, while the copy made
    // by atBaseSize() stays at 15.
    EXPECT_EQ(body.pixelSize(), 15);
    EXPECT_EQ(body.current().pixelSize(), 20);
    EXPECT_EQ(kept.current().pixelSize(), 15);
    EXPECT_EQ(VrIcons::font(20).pixelSize(), 26) << "icons grow with the text";
}

TEST_F(ThemeChangesTest, WidgetsGivenALookTakeItAgainAtEveryChange) {
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    auto* label = new QLabel(QStringLiteral("Resumen"));
    column->addWidget(label);
    setFillColor(&panel, AppColors::tintBg());
    setTextStyle(label, appTextTheme().bodyMedium);
    // A later colour replaces the earlier one, also at the next change.
    setTextColor(label, AppColors::secondaryLabel());
    TextBlock block(QStringLiteral("Ventas"), appTextTheme().titleMedium);

    // Two changes of different kinds in a row: the second must not undo the first, so the checks
    // below want dark colours and scaled sizes together. 15 * 1.15 = 17.25 gives 17 px, and 17 *
    // 1.15 = 19.55 gives 20.
    setTextScale(1.15);
    switchTo(Brightness::Dark);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x83, 0x93, 0xB8));
    EXPECT_EQ(label->font().pixelSize(), qRound(15 * 1.15));
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0x15, 0x27, 0x49));
    EXPECT_TRUE(panel.autoFillBackground());
    EXPECT_EQ(QColor(block.style().color), QColor(0xE8, 0xEE, 0xFF));
    EXPECT_EQ(block.style().font.pixelSize(), qRound(17 * 1.15));
}

TEST_F(ThemeChangesTest, AColourGivenAfterTheFirstPolishOutlivesAMoveIntoAnotherWidget) {
    // As a sheet is built: the label is styled and polished, coloured for what it shows, then placed in the
    // dialog, whose style sheet style polishes it again.
    QWidget built, dialog;
    auto* label = new QLabel(QStringLiteral("Cobrar 3,88 USD · tasa 410 CUP"), &built);
    setTextStyle(label, appTextTheme().bodyMedium.font, AppColors::secondaryLabel());
    built.show();
    setTextColor(label, AppColors::tintFg());
    label->setParent(&dialog);
    dialog.show();
    label->show();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(AppColors::tintFg().current()));
}

} // namespace
