/*
 * Covers the brand visuals: the loader, the mark, the dot grid and the intro played at start.
 * Timing is tested without waiting, either through static functions that turn a progress from 0 to
 * 1 into a fill, radius or opacity, or by moving a widget's animation to a chosen time. Painted
 * output goes into images whose pixels are then compared. Colours come from the current theme, and
 * a process-wide flag records that the intro has played, so the fixture resets both before a test.
 */
#include "app/theme/theme.h"
#include "app/ui/dot_grid.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/verallo_intro.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/verallo_mark_painter.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

QImage paintMark(qreal progress, int side = 100) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, the count of opaque pixels at
    // progress 0 would be random.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VeralloMarkPainter::themed(progress).paint(painter, QSizeF(side, side));
    return image;
}

int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

class BrandTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTheme(Brightness::Light, false);
        resetIntroPlayedForTesting();
    }
    // Cleared again because a test that played the intro leaves the flag set for whatever runs
    // next in the process.
    void TearDown() override { resetIntroPlayedForTesting(); }
};

} // namespace

TEST_F(BrandTest, LoaderFillBreathesThroughItsCycle) {
    struct Row {
        qreal x;
        qreal fill;
    };
    // One cycle rises from 0 to full at 0.55, is still full at 0.7 and is empty again at 1.0;
    // 0.275 and 0.875 are halfway up and halfway down.
    for (Row row : {Row{0, 0}, Row{0.275, 0.5}, Row{0.55, 1}, Row{0.7, 1}, Row{0.875, 0.5}, Row{1.0, 0}})
        EXPECT_NEAR(VeralloLoader::fillAt(row.x), row.fill, 1e-9) << row.x;
    EXPECT_LT(VeralloLoader::fillAt(0.1), 0.5);
    EXPECT_GT(VeralloLoader::fillAt(0.8), 0.5);
}

TEST_F(BrandTest, TheLoaderRunsWhenShownAndIsReadAsCargando) {
    VeralloLoader loader(VeralloSize::Medium);
    EXPECT_EQ(loader.size(), QSize(30, 30));
    EXPECT_EQ(loader.color(), AppColors::accent());
    loader.show();
    EXPECT_TRUE(loader.isAnimating());
    EXPECT_EQ(loader.cycle()->duration(), 1500);
    // 0.55 * 1500 = 825 ms, the end of the rise, so the fill is full here.
    loader.cycle()->setCurrentTime(int(0.55 * 1500));
    EXPECT_NEAR(loader.fill(), 1.0, 1e-6);
    auto* node = QAccessible::queryAccessibleInterface(&loader);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Cargando"));
}

TEST_F(BrandTest, UnderReducedMotionTheLoaderStandsStillAndFullWithoutShadow) {
    VeralloLoader loader(VeralloSize::Large);
    loader.show();
    ASSERT_TRUE(loader.isAnimating());
    {
        // The setting changes while the loader is on screen and already moving. It must react at
        // once, and start moving again when the scope ends and restores the setting.
        ScopedReduceMotion reduced(true);
        EXPECT_FALSE(loader.isAnimating());
        EXPECT_EQ(loader.fill(), 1.0);
        // Both halves solid in the one colour, and no faint shadow: every painted pixel is the full colour.
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        VeralloLoader::paintLoader(painter, QRectF(0, 0, 48, 48), loader.fill(), loader.color());
        painter.end();
        EXPECT_EQ(image.pixel(24, 12), AppColors::accent().rgba());
        EXPECT_EQ(image.pixel(24, 36), AppColors::accent().rgba());
        EXPECT_EQ(image.pixel(12, 36), AppColors::accent().rgba());
    }
    EXPECT_TRUE(loader.isAnimating());
}

TEST_F(BrandTest, TheMarkDrawsNothingAtZeroAndIsCompleteWithoutPulseAtOne) {
    EXPECT_EQ(opaquePixels(paintMark(0)), 0);
    EXPECT_DOUBLE_EQ(VeralloMarkPainter::radiusAt(1, 100), 40);
    // The radius swells beyond its final 40 on the way, which is the pulse; at 1 it must have
    // settled.
    EXPECT_GT(VeralloMarkPainter::radiusAt(0.9, 100), 41.5);
    const QImage full = paintMark(1);
    EXPECT_EQ(full.pixel(50, 50), QColor(0xFF, 0xC9, 0x3C).rgba()); // the yellow centre dot
    EXPECT_EQ(full.pixel(50, 80), QColor(0x0B, 0x4F, 0xD6).rgba()); // the lower half in light mode
    EXPECT_EQ(full.pixel(50, 22), QColor(0xFF, 0xC9, 0x3C).rgba()); // the middle (yellow) wedge
    EXPECT_EQ(qAlpha(full.pixel(50, 8)), 0);                        // outside R = 40
}

TEST_F(BrandTest, ADotGridOf14PixelsHasOneDotInItsMiddle) {
    EXPECT_EQ(DotGrid::dotCenters(QSizeF(14, 14), 14), QList<QPointF>{QPointF(7, 7)});
    // Dots sit in the middle of 14 px cells: a width of 28 gives x = 7 and x = 21.
    EXPECT_EQ(DotGrid::dotCenters(QSizeF(28, 14), 14).size(), 2);
    EXPECT_EQ(DotGrid::dotCenters(QSizeF(7, 7), 14).size(), 0); // (7, 7) is not strictly inside
    EXPECT_NEAR(DotGrid::dotColor(0.07).alphaF(), 0.07, 0.01);
    buildTheme(Brightness::Dark, false);
    // Dark mode strengthens the dots by 1.3: 0.07 * 1.3 = 0.091.
    EXPECT_NEAR(DotGrid::dotColor(0.07).alphaF(), 0.091, 0.01);
}

// A repaint of part of the grid draws, within that part, exactly what a whole repaint draws there.
TEST_F(BrandTest, APartOfTheDotGridRepaintsAsTheWholeGridPaintsIt) {
    const QSizeF size(200, 123);
    const auto paint = [&](bool fade, const QRectF& exposed) {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // An empty rectangle stands for the whole grid. Otherwise the clip does what a partial
        // paint event does, and paintGrid() is told the same part.
        if (!exposed.isEmpty())
            painter.setClipRect(exposed);
        DotGrid::paintGrid(painter, size, 14, 0.5, fade, exposed);
        return image;
    };
    // Whole pixels, as a paint event's parts are.
    const QRectF parts[] = {{15, 15, 30, 20}, {0, 0, 5, 5},     {190, 110, 10, 13}, {6, 6, 1, 1},
                            {8, 8, 2, 2},     {100, 0, 3, 123}, {0, 60, 200, 1},    {12, 26, 4, 4}};
    for (const bool fade : {true, false}) {
        const QImage whole = paint(fade, {});
        // Several parts lie close to a dot or a cell border, where a dot is most easily missed:
        // (6, 6, 1, 1) and (8, 8, 2, 2) sit beside the centre at (7, 7), and (12, 26, 4, 4)
        // crosses the borders at x = 14 and y = 28.
        for (const QRectF& part : parts) {
            const QImage repainted = paint(fade, part);
            const QRect pixels = part.toAlignedRect() & QRect(QPoint(0, 0), size.toSize());
            int differing = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    differing += repainted.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << "fade " << fade << " part " << part.x() << "," << part.y() << " "
                                    << part.width() << "x" << part.height();
        }
    }
}

TEST_F(BrandTest, TheIntroMarkPlaysOnceAndATapCompletesIt) {
    VeralloIntroMark mark(96, 1300);
    EXPECT_EQ(mark.progress(), 0.0);
    mark.show();
    ASSERT_EQ(mark.controller()->state(), QAbstractAnimation::Running);
    mark.controller()->setCurrentTime(300);
    EXPECT_LT(mark.progress(), 1.0);
    QTest::mouseClick(&mark, Qt::LeftButton);
    EXPECT_EQ(mark.progress(), 1.0);
    EXPECT_NE(mark.controller()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&mark)->text(QAccessible::Name),
              QStringLiteral("Verallo"));
}

TEST_F(BrandTest, UnderReducedMotionTheIntroMarkIsCompleteAtOnce) {
    ScopedReduceMotion reduced(true);
    VeralloIntroMark mark;
    mark.show();
    EXPECT_EQ(mark.progress(), 1.0);
}

TEST_F(BrandTest, TheIntroPlaysOncePerRunAndATapLetsTheNextTapThrough) {
    int shellTaps = 0;
    auto* shell = new QPushButton(QStringLiteral("Vender"));
    QObject::connect(shell, &QPushButton::clicked, [&] { ++shellTaps; });
    VeralloIntroOverlay first(shell);
    first.resize(400, 300);
    first.show();
    ASSERT_TRUE(first.isPlaying());
    // The flag is set when the intro starts, not when it ends, so an intro that is cut short still
    // counts as played.
    EXPECT_TRUE(introPlayed());
    ASSERT_NE(first.introLayer(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(first.introLayer())->text(QAccessible::Name),
              QStringLiteral("Verallo, toca para omitir"));

    first.controller()->setCurrentTime(700);
    // These values come from static functions and do not depend on the 700 ms set above: fully
    // opaque at half time, half faded at 0.965, the mark half drawn at 0.465.
    EXPECT_DOUBLE_EQ(VeralloIntroOverlay::introOpacityAt(0.5), 1.0);
    EXPECT_NEAR(VeralloIntroOverlay::introOpacityAt(0.965), 0.5, 1e-9);
    EXPECT_NEAR(VeralloIntroOverlay::markProgressAt(0.465), 0.5, 1e-9);

    QTest::mouseClick(first.introLayer(), Qt::LeftButton);
    EXPECT_FALSE(first.isPlaying());
    QCoreApplication::processEvents();
    QTest::mouseClick(shell, Qt::LeftButton);
    EXPECT_EQ(shellTaps, 1);

    VeralloIntroOverlay second(new QWidget);
    second.resize(400, 300);
    second.show();
    EXPECT_FALSE(second.isPlaying());
    // Once the intro has played, not even a hidden layer is made.
    EXPECT_EQ(second.introLayer(), nullptr);
}

TEST_F(BrandTest, TheIntroRunsItsFullCourseThenLeavesTheChild) {
    VeralloIntroOverlay overlay(new QWidget);
    overlay.resize(200, 200);
    overlay.show();
    ASSERT_TRUE(overlay.isPlaying());
    EXPECT_EQ(overlay.controller()->duration(), 1400);
    // Moving an animation to its full duration ends it, so the overlay finishes as it would after
    // 1400 ms of real time.
    overlay.controller()->setCurrentTime(1400);
    EXPECT_FALSE(overlay.isPlaying());
}

TEST_F(BrandTest, WithReducedMotionAtStartNoIntroPlaysAndTheFlagStaysClear) {
    {
        ScopedReduceMotion reduced(true);
        VeralloIntroOverlay overlay(new QWidget);
        overlay.show();
        EXPECT_FALSE(overlay.isPlaying());
        EXPECT_FALSE(introPlayed());
    }
    // Since the skipped intro left the flag clear, the first overlay shown once motion is allowed
    // again plays it, within the same run.
    VeralloIntroOverlay later(new QWidget);
    later.show();
    EXPECT_TRUE(later.isPlaying());
}
