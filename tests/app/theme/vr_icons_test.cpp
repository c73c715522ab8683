#include "app/theme/fonts.h"
#include "app/theme/theme_font.h"
#include "app/theme/vr_icons.h"
#include "app/ui/offline_banner.h"
#include "core/money/pay_method.h"

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <set>

using namespace verallo;

namespace {

std::set<char32_t> tableKeys() {
    std::set<char32_t> keys;
    for (const auto& glyph : vrIconTable())
        keys.insert(glyph.vrCodePoint);
    return keys;
}

} // namespace

TEST(VrIconsTest, EveryMappedCodePointDrawsAGlyphOfTheStandInFont) {
    ASSERT_TRUE(loadAppFonts());
    const QFontMetrics metrics(VrIcons::font(24));
    for (const auto& glyph : vrIconTable()) {
        EXPECT_NE(glyph.standIn, glyph.vrCodePoint) << glyph.name;
        EXPECT_TRUE(metrics.inFontUcs4(glyph.standIn)) << glyph.name;
        EXPECT_EQ(vrIconStandIn(glyph.vrCodePoint), glyph.standIn) << glyph.name;
        EXPECT_EQ(VrIcon{glyph.vrCodePoint}.text(), QString::fromUcs4(&glyph.standIn, 1)) << glyph.name;
    }
    EXPECT_EQ(tableKeys().size(), vrIconTable().size());
}

TEST(VrIconsTest, CodePointsOutsideTheTablePassThrough) {
    // Values from several sides of the table: plain characters, gaps and edges, and 0x1F600, which
    // needs a surrogate pair in a QString and so checks that nothing is cut to 16 bits.
    const char32_t outside[] = {0, 'A', 0xE000, 0xE001, 0xE0FF, 0xE401, 0xF8FF, 0x1F600};
    for (const char32_t codePoint : outside) {
        EXPECT_EQ(vrIconStandIn(codePoint), codePoint) << int(codePoint);
        EXPECT_EQ(vrIconText(codePoint), QString::fromUcs4(&codePoint, 1)) << int(codePoint);
    }
}

TEST(VrIconsTest, TheKitsOwnGlyphsAreNotTakenForVrIconsCodePoints) {
    const auto keys = tableKeys();
    for (const VrIcon icon :
         {VrIcons::add, VrIcons::check, VrIcons::close, VrIcons::search, VrIcons::cart, VrIcons::inventory,
          VrIcons::receipt, VrIcons::settings, VrIcons::person, VrIcons::print}) {
        EXPECT_FALSE(keys.contains(icon.codePoint)) << int(icon.codePoint);
        EXPECT_EQ(icon.text(), QString::fromUcs4(&icon.codePoint, 1));
    }
}

TEST(VrIconsTest, TheIconsNamedInTheCodeHaveAStandIn) {
    const auto keys = tableKeys();
    std::vector<char32_t> used = {OfflineBanner::kSavedIcon, OfflineBanner::kPendingIcon};
    for (const auto& method : payMethods())
        used.push_back(method.icon());
    for (const char32_t codePoint : used)
        EXPECT_TRUE(keys.contains(codePoint)) << int(codePoint);
}

TEST(VrIconsTest, GlyphsOfOneMeaningShareTheirStandIn) {
    struct Same {
        char32_t a, b;
        const char* why;
    };
    const Same rows[] = {
        {57386, 0xE02A, "no connection, written in decimal and in hex"},
        {57382, 0xE026, "pending, written in decimal and in hex"},
        {0xE048, 0xE40A, "home and its selected form"},
        {0xE01C, 0xE402, "sell and its selected form"},
        {0xE08B, 0xE418, "products and its selected form"},
        {0xE074, 0xE412, "sales and its selected form"},
        {0xE086, 0xE416, "business and its selected form"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(vrIconStandIn(row.a), vrIconStandIn(row.b)) << row.why;
}

namespace {

// The box of the pixels `icon` draws at 20 px.
QRect inkOf(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
    QRect ink;
    // ink starts as a null rectangle, and uniting with one gives the other operand, so it grows
    // pixel by pixel and stays null when nothing is drawn. The alpha limit of 64 keeps faint
    // smoothed edges from widening the box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// Icons grow with the text, but the picture of one kept its size: at "Muy grande" a button's icon showed only
// the middle of its glyph.
TEST(VrIconsTest, AGlyphIconIsWholeAtEveryTextSize) {
    ASSERT_TRUE(loadAppFonts());
    // A destructor resets the scale even when an ASSERT returns from the test early.
    struct Restore {
        ~Restore() { setTextScale(1.0); }
    } restore;
    setTextScale(1.0);
    const QRect normal = inkOf(glyphIcon(VrIcons::inventory, 20, Qt::black));
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_GT(normal.left(), 0);
    EXPECT_GT(normal.top(), 0);
    for (const double scale : {1.15, 1.69}) {
        setTextScale(scale);
        const QRect large = inkOf(glyphIcon(VrIcons::inventory, 20, Qt::black));
        EXPECT_GT(large.left(), 0) << scale;
        EXPECT_GT(large.top(), 0) << scale;
        // right() and bottom() are inclusive, so 19 is the last pixel of a 20 px picture. Staying
        // below it leaves a free line at the edge, which a cut glyph would fill.
        EXPECT_LT(large.right(), 19) << scale;
        EXPECT_LT(large.bottom(), 19) << scale;
        EXPECT_LE(std::abs(large.width() - normal.width()), 2) << scale;
    }
}
