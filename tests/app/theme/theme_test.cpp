/*
 * Checks what the theme is built from: the embedded fonts, the text styles, the palette and style
 * sheet for each brightness and contrast, and the path used for rounded boxes. buildTheme() both
 * returns a theme and sets the state that appTextTheme() and AppColors read, so its effect
 * outlasts the call. Many expected colours and sizes are written out as literals, so a change to
 * the design values has to be made here as well.
 */
#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace verallo;

class ThemeTest : public ::testing::Test {
protected:
    // Building the light theme again is enough to reset the shared colours; the returned theme is
    // not needed.
    void TearDown() override { buildTheme(Brightness::Light, false); }
};

TEST_F(ThemeTest, TheEmbeddedFontsLoadUnderTheirFamilies) {
    ASSERT_TRUE(loadAppFonts());
    const auto families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(kInterFamily));
    EXPECT_TRUE(families.contains(kSoraFamily));
    EXPECT_TRUE(families.contains(VrIcons::family()));
    // QFontInfo tells which family was really resolved. QFont::family() would just repeat the name
    // asked for, even if another font had been substituted.
    EXPECT_EQ(QFontInfo(appFont(kSoraFamily, 20, 700)).family(), kSoraFamily);
    EXPECT_EQ(QFontInfo(appFont(kInterFamily, 15, 500)).family(), kInterFamily);
    EXPECT_TRUE(QRawFont::fromFont(VrIcons::font(24)).supportsCharacter(VrIcons::add.codePoint));
}

TEST_F(ThemeTest, EachFontTravelsWithItsLicence) {
    for (const char* name : {"Inter-LICENSE.txt", "Sora-LICENSE.txt", "VrIcons-LICENSE.txt"}) {
        QFile licence(QStringLiteral(":/assets/fonts/") + QLatin1String(name));
        ASSERT_TRUE(licence.open(QIODevice::ReadOnly)) << name;
        EXPECT_GT(licence.size(), 100) << name;
    }
}

TEST_F(ThemeTest, SoraStylePicksTheNearestStaticWeightAndKeepsTheAxis) {
    const auto base = appTextTheme().bodyMedium;
    struct Row {
        int weight;
        int fontWeight;
    };
    // The step lies at 650: 649 still takes the 600 face and 650 the 700 one, and 800 gets 700
    // too. variationWeight keeps the number asked for, so 649 is not lost by the choice of face.
    for (Row row : {Row{650, 700}, Row{649, 600}, Row{600, 600}, Row{700, 700}, Row{800, 700}}) {
        const auto sora = soraStyle(base, 26, -1, row.weight);
        EXPECT_EQ(sora.font.family(), kSoraFamily);
        EXPECT_EQ(sora.font.weight(), row.fontWeight) << row.weight;
        EXPECT_EQ(sora.variationWeight, row.weight);
        EXPECT_EQ(sora.font.pixelSize(), 26);
        EXPECT_EQ(sora.font.letterSpacing(), -1);
        EXPECT_EQ(sora.color, base.color);
    }
    EXPECT_EQ(soraStyle(base, 20, 0).font.weight(), 700);
}

TEST_F(ThemeTest, TextStylesTakeTheLabelColourOfTheBrightness) {
    buildTheme(Brightness::Dark, false);
    // This copy keeps the dark styles; the light theme built further down does not change it.
    const auto dark = appTextTheme();
    EXPECT_EQ(dark.bodyLarge.color, QColor(0xE8, 0xEE, 0xFF));
    EXPECT_EQ(dark.displaySmall.font.family(), kSoraFamily);
    EXPECT_EQ(dark.displaySmall.font.pixelSize(), 32);
    EXPECT_EQ(dark.labelLarge.font.weight(), 600);
    EXPECT_EQ(dark.labelLarge.font.family(), kInterFamily);
    const auto theme = buildTheme(Brightness::Light, false);
    EXPECT_EQ(theme.text.bodyLarge.color, QColor(0x0F, 0x17, 0x2A));
    EXPECT_EQ(theme.palette.color(QPalette::Window), AppColors::background());
    EXPECT_EQ(theme.palette.color(QPalette::Highlight), AppColors::accent());
    EXPECT_EQ(theme.highlightColor, QColor(0, 0, 0, 20));
    EXPECT_EQ(theme.snackBarBackground, QColor(0x0F, 0x17, 0x2A));
}

TEST_F(ThemeTest, HighContrastShowsInTheStyleSheetBorders) {
    const auto plain = buildTheme(Brightness::Light, false);
    const auto contrast = buildTheme(Brightness::Light, true);
    EXPECT_TRUE(plain.styleSheet.contains(QStringLiteral("border: 1px solid #e3e8f1")));
    EXPECT_FALSE(contrast.styleSheet.contains(QStringLiteral("border: 1px solid #e3e8f1")));
    EXPECT_TRUE(contrast.styleSheet.contains(QStringLiteral("border: 1px solid #7d8dae")));
    // The progress track is not a separator and keeps its colour.
    EXPECT_TRUE(contrast.styleSheet.contains(QStringLiteral("QProgressBar { background: #e3e8f1")));
}

TEST(RoundedPath, EachCornerHasItsOwnRadius) {
    const QRectF box(0, 0, 100, 60);
    const auto path = roundedPath(box, kSoftCorners);
    // A point k px in from a corner along its diagonal lies inside exactly when k >= r (1 - 1/sqrt 2).
    auto inside = [&](qreal k, int corner) {
        const QPointF points[] = {{k, k}, {100 - k, k}, {k, 60 - k}, {100 - k, 60 - k}};
        return path.contains(points[corner]);
    };
    struct Row {
        qreal k;
        bool topLeft, topRight, bottomLeft, bottomRight;
    };
    // The factor is about 0.293, so the rows bracket each radius: inside at 5.0 but not at 3.0
    // puts the bottom right between 10.2 and 17.1, the top right and bottom left lie between 17.1
    // and 19.1, and the top left between 19.1 and 21.2.
    for (Row row : {Row{3.0, false, false, false, false}, Row{5.0, false, false, false, true},
                    Row{5.6, false, true, true, true}, Row{6.2, true, true, true, true}}) {
        EXPECT_EQ(inside(row.k, 0), row.topLeft) << row.k;
        EXPECT_EQ(inside(row.k, 1), row.topRight) << row.k;
        EXPECT_EQ(inside(row.k, 2), row.bottomLeft) << row.k;
        EXPECT_EQ(inside(row.k, 3), row.bottomRight) << row.k;
    }
    const auto small = roundedPath(QRectF(0, 0, 20, 10), kSoftCorners); // radii capped at half the height
    EXPECT_TRUE(small.contains(QPointF(10, 5)));
}
