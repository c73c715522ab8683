/*
 * Checks the loading placeholders in two ways: by their structure and accessibility, and by the
 * pixels they paint. The structural tests count lines and cards and ask the accessibility tree for
 * the label. The sheen test holds the animation at chosen moments, renders the page into a
 * transparent image and compares single pixels.
 */
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/skeleton.h"

#include <QAccessible>
#include <QHBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override { buildTheme(Brightness::Light, false); }
};

// Draws the children without the widget's own background, so a pixel nobody painted keeps an alpha
// of zero.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST_F(SkeletonTest, AFigureCardAlternatesFullAndShortLines) {
    SkeletonFigureCard card(4);
    QList<std::optional<int>> widths;
    // Picks out the text lines by their height of 10; a width of nullopt means the line has none
    // set.
    for (auto* line : card.findChildren<SkeletonLine*>())
        if (line->lineHeight() == 10)
            widths.append(line->lineWidth());
    EXPECT_EQ(widths, (QList<std::optional<int>>{std::nullopt, 220, std::nullopt, 220}));
}

TEST_F(SkeletonTest, TheListHoldsItsCardsAndIsOneLoadingNode) {
    SkeletonList list(6);
    EXPECT_EQ(list.findChildren<SkeletonCard*>().size(), 6);
    auto* node = QAccessible::queryAccessibleInterface(&list);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Cargando"));
    // The six cards are kept out of the accessibility tree, so a screen reader meets one node and
    // not a pile of empty shapes.
    EXPECT_EQ(node->childCount(), 0);
}

TEST_F(SkeletonTest, UnderReducedMotionItIsStillAndKeepsItsLabel) {
    ScopedReduceMotion reduced(true);
    SkeletonHeroCard hero;
    hero.show();
    EXPECT_FALSE(hero.isAnimating());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&hero)->text(QAccessible::Name),
              QStringLiteral("Cargando"));
}

TEST_F(SkeletonTest, TheSheenTravelsOverTheShapesOnly) {
    // The centre runs from -1 to 2, so a third of the cycle puts it at -1 + 3 × 1/3 = 0, the
    // middle, with -1 being the left edge.
    EXPECT_DOUBLE_EQ(Skeleton::bandCentreAt(0), -1.0);
    EXPECT_DOUBLE_EQ(Skeleton::bandCentreAt(1), 2.0);

    // A line with empty room around it, on a transparent background.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 20, 20, 20);
    row->addWidget(new SkeletonLine(160, 20, 7));
    QWidget page;
    auto* skeletonPtr = new Skeleton(box, &page);
    Skeleton& skeleton = *skeletonPtr;
    skeleton.resize(200, 60);
    page.resize(200, 60);
    page.show();
    ASSERT_TRUE(skeleton.isAnimating());
    skeleton.controller()->setCurrentTime(0);
    // Paused so that the band cannot move between setting a time and rendering.
    skeleton.controller()->pause();
    const QImage still = render(page);
    // Band centred on the middle of the box.
    skeleton.controller()->setCurrentTime(Skeleton::kCycleMs / 3);
    const QImage lit = render(page);
    // One point is the middle of the line; the other lies in the 20 px margin, where the sheen
    // must leave nothing.
    const QPoint inside(100, 30), outside(5, 5);
    EXPECT_EQ(QColor(still.pixel(inside)), Skeleton::placeholderColor());
    EXPECT_NE(lit.pixel(inside), still.pixel(inside));
    EXPECT_EQ(qAlpha(lit.pixel(outside)), 0);
    // The band is brightest at its centre: the left end of the line first, the middle a third of the way on.
    const QPoint leftEnd(24, 30);
    EXPECT_GT(qGray(still.pixel(leftEnd)), qGray(still.pixel(inside)));
    EXPECT_GT(qGray(lit.pixel(inside)), qGray(lit.pixel(leftEnd)));
}
