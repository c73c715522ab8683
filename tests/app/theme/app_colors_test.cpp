/*
 * Pins the palette and the shadows to literal values in each theme. buildTheme() sets a theme
 * shared by the whole process, and the colour roles, shadow lists and theme flags are then read
 * from it, so each check must come after the build it is about. The colour test walks one table
 * through the four mixes of brightness and contrast, turning each colour into text to compare it
 * with the table. The fixture puts the plain light theme back after each test.
 */
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace verallo;

namespace {

// One colour role with its expected values, written as hex() writes them: upper case, #RRGGBB when
// opaque and #AARRGGBB otherwise. The comparison is on exact text, so a lower-case digit would
// fail.
struct RoleRow {
    const char* name;
    // Called anew after each buildTheme(); a stored QColor would stay at the theme in force when
    // the table was made.
    std::function<QColor()> role;
    const char* light;
    const char* dark;
    const char* contrastLight; // empty when high contrast changes nothing
    // Must be filled in whenever contrastLight is: only contrastLight is tested for being empty,
    // and the choice it makes covers dark as well.
    const char* contrastDark;
};

// Built on the first call and kept. No role is called while it is built, so the theme at that
// moment does not matter.
const std::vector<RoleRow>& roles() {
    static const std::vector<RoleRow> rows = {
        {"label", AppColors::label, "#0F172A", "#E8EEFF", "", ""},
        {"secondaryLabel", AppColors::secondaryLabel, "#5A6A82", "#8393B8", "#334155", "#C9D6F5"},
        {"separator", AppColors::separator, "#E3E8F1", "#1D2944", "#7D8DAE", "#5F76B0"},
        {"track", AppColors::track, "#E3E8F1", "#1D2944", "", ""},
        {"background", AppColors::background, "#F4F6FA", "#060A14", "", ""},
        {"card", AppColors::card, "#FFFFFF", "#0F182A", "", ""},
        {"fill", AppColors::fill, "#EEF2F8", "#141E33", "", ""},
        {"accent", AppColors::accent, "#1668F0", "#3B82FF", "", ""},
        {"accentTop", AppColors::accentTop, "#1565E8", "#5B9BFF", "", ""},
        {"onAccent", AppColors::onAccent, "#FFFFFF", "#04122E", "", ""},
        {"accent2", AppColors::accent2, "#0E9F8E", "#4ADEC8", "", ""},
        {"onAccent2", AppColors::onAccent2, "#FFFFFF", "#04201C", "", ""},
        {"success", AppColors::success, "#0B7A6F", "#4ADEC8", "", ""},
        {"softSuccess", AppColors::softSuccess, "#E3F5F2", "#0F2A2A", "", ""},
        {"warning", AppColors::warning, "#B4470B", "#FFAA72", "", ""},
        {"softWarning", AppColors::softWarning, "#FFF4EC", "#2A1A14", "", ""},
        {"danger", AppColors::danger, "#D70015", "#FF6B6B", "", ""},
        {"tintBg", AppColors::tintBg, "#E8F1FF", "#152749", "", ""},
        {"tintFg", AppColors::tintFg, "#0F55D0", "#6FA3FF", "", ""},
        {"warm", AppColors::warm, "#9A4A1C", "#F2B48C", "", ""},
        {"warmFill", AppColors::warmFill, "#E08A57", "#F0A878", "", ""},
        {"warmEdge", AppColors::warmEdge, "#F0D3BF", "#4A2F22", "", ""},
        {"warmSoft", AppColors::warmSoft, "#FBEFE6", "#2A1B14", "", ""},
        {"navBar", AppColors::navBar, "#EBFFFFFF", "#EB0E1626", "", ""},
        {"glass", AppColors::glass, "#B8FFFFFF", "#B30E1626", "", ""},
        {"glassEdge", AppColors::glassEdge, "#CCFFFFFF", "#24FFFFFF", "", ""},
        {"glowEdge", AppColors::glowEdge, "#00000000", "#333B82FF", "", ""},
        {"codeInk", AppColors::codeInk, "#000000", "#000000", "", ""},
        {"codePaper", AppColors::codePaper, "#FFFFFF", "#FFFFFF", "", ""},
        {"heroGradient.from", [] { return AppColors::heroGradient().from; }, "#FFFFFF", "#152743", "", ""},
        {"heroGradient.to", [] { return AppColors::heroGradient().to; }, "#E6F0FF", "#0F1B33", "", ""},
    };
    return rows;
}

// Adds the alpha digits only when the colour is not opaque: white at alpha 255 gives #FFFFFF, at
// alpha 235 #EBFFFFFF.
QString hex(const QColor& c) {
    return (c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb)).toUpper();
}

} // namespace

class AppColorsTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a dark or high contrast theme does not leak into the
    // next test.
    void TearDown() override { buildTheme(Brightness::Light, false); }
};

TEST_F(AppColorsTest, EveryRoleHasTheTableColourInEachOfTheFourThemes) {
    struct Mode {
        Brightness brightness;
        bool highContrast;
    };
    for (Mode mode : {Mode{Brightness::Light, false}, Mode{Brightness::Dark, false},
                      Mode{Brightness::Light, true}, Mode{Brightness::Dark, true}}) {
        buildTheme(mode.brightness, mode.highContrast);
        const bool dark = mode.brightness == Brightness::Dark;
        for (const auto& row : roles()) {
            // In dark high contrast, secondaryLabel has a contrast value and expects #C9D6F5,
            // while label has none and falls back to its ordinary dark #E8EEFF.
            const bool contrasted = mode.highContrast && row.contrastLight[0] != '\0';
            const char* expected =
                contrasted ? (dark ? row.contrastDark : row.contrastLight) : (dark ? row.dark : row.light);
            // A fully transparent colour keeps no meaningful RGB.
            if (QString::fromLatin1(expected) == QStringLiteral("#00000000"))
                EXPECT_EQ(row.role().alpha(), 0) << row.name;
            else
                EXPECT_EQ(hex(row.role()), QString::fromLatin1(expected))
                    << row.name << (dark ? " dark" : " light") << (mode.highContrast ? " high contrast" : "");
        }
    }
}

TEST_F(AppColorsTest, BuildThemeSetsBothFlags) {
    // Both flags go on and then off, so one stuck at either value fails.
    buildTheme(Brightness::Dark, true);
    EXPECT_TRUE(themeIsDark());
    EXPECT_TRUE(themeIsHighContrast());
    buildTheme(Brightness::Light, false);
    EXPECT_FALSE(themeIsDark());
    EXPECT_FALSE(themeIsHighContrast());
}

TEST_F(AppColorsTest, GlowIsEmptyInLightAndABlueGlowInDark) {
    buildTheme(Brightness::Light, false);
    EXPECT_TRUE(AppShadow::glow().isEmpty());
    buildTheme(Brightness::Dark, false);
    // An assertion, not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(AppShadow::glow().size(), 1);
    const auto glow = AppShadow::glow().front();
    // rgb() leaves the alpha out, so the tint is compared here and its strength on the next line.
    EXPECT_EQ(glow.color.rgb(), QColor(0x3B, 0x82, 0xFF).rgb());
    // Alpha is stored as an integer, so 0.35 may come back slightly off; in 8 bits it is 89/255,
    // about 0.349.
    EXPECT_NEAR(glow.color.alphaF(), 0.35, 0.01);
    EXPECT_EQ(glow.offset, QPointF(0, 6));
    EXPECT_EQ(glow.blur, 28);
}

TEST_F(AppColorsTest, HeroShadowsFollowTheBrightness) {
    buildTheme(Brightness::Light, false);
    const auto light = AppShadow::hero();
    ASSERT_EQ(light.size(), 2);
    // The leading pair is alpha: 0x16 is 22 of 255, about 9%. The second shadow has 0x1A, about
    // 10%, over the light accent's RGB.
    EXPECT_EQ(hex(light[0].color), QStringLiteral("#161B2A4A"));
    EXPECT_EQ(light[0].offset, QPointF(0, 1));
    EXPECT_EQ(light[0].blur, 3);
    EXPECT_EQ(hex(light[1].color), QStringLiteral("#1A1668F0"));
    EXPECT_EQ(light[1].offset, QPointF(0, 14));
    EXPECT_EQ(light[1].blur, 34);
    buildTheme(Brightness::Dark, false);
    const auto dark = AppShadow::hero();
    // Dark has one shadow where light has two, so the size is settled before indexing.
    ASSERT_EQ(dark.size(), 1);
    EXPECT_NEAR(dark[0].color.alphaF(), 0.14, 0.01);
    EXPECT_EQ(dark[0].offset, QPointF(0, 10));
    EXPECT_EQ(dark[0].blur, 30);
}
