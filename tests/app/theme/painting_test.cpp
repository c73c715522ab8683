#include "app/theme/painting.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace verallo {
namespace {

QImage shadowed(const QRectF& card, const ShadowList& shadows, qreal ratio = 1) {
    QImage canvas((QSizeF(240, 160) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadows(painter, roundedPath(card, CornerRadii{12, 12, 12, 12}), shadows);
    return canvas;
}

// Shadows are kept from one paint to the next: whatever was painted before, a shadow looks as it does when
// it is painted first, and moving a card moves its shadow unchanged.
TEST(Painting, AShadowLooksTheSameWhateverWasPaintedBefore) {
    const ShadowList soft{{QColor(0, 0, 0, 60), QPointF(0, 4), 16, 0}};
    const ShadowList spread{{QColor(0, 0, 0, 60), QPointF(0, 4), 16, 3}};
    const ShadowList tinted{{QColor(200, 40, 40, 90), QPointF(2, 6), 10, 0}};
    const QRectF card(40, 30, 120, 64);

    const QImage first = shadowed(card, soft);
    for (const ShadowList& other : {spread, tinted})
        EXPECT_NE(shadowed(card, other), first) << "a different shadow is not taken for the kept one";
    EXPECT_NE(shadowed(card.adjusted(0, 0, 10, 0), soft), first) << "nor one of a wider card";
    EXPECT_EQ(shadowed(card, soft), first);

    // Moved by whole pixels, the picture is the same picture, moved.
    const QImage moved = shadowed(card.translated(20, 10), soft);
    EXPECT_EQ(moved.copy(20, 10, 200, 140), first.copy(0, 0, 200, 140));

    // On a sharp display the shadow is made again at its pixels, not scaled from the other.
    const QImage sharp = shadowed(card, soft, 2);
    EXPECT_EQ(sharp.size(), QSize(480, 320));
    EXPECT_EQ(shadowed(card, soft, 2), sharp);
    EXPECT_NE(sharp.scaled(240, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), first);
}

QImage boxShadowed(const QRectF& card, const CornerRadii& radii, const ShadowList& shadows, qreal ratio,
                   bool asPath) {
    QImage canvas((QSizeF(card.right() + 60, card.bottom() + 60) * ratio).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    if (asPath)
        paintShadows(painter, roundedPath(card, radii), shadows);
    else
        paintShadows(painter, card, radii, shadows);
    return canvas;
}

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// A rounded box's shadow is blurred once for a small box and stretched along its sides: it must look as the
// shadow of the whole box blurred at once, for boxes long and short, at any position and pixel ratio.
TEST(Painting, ABoxShadowStretchedAlongItsSidesIsTheWholeBoxShadow) {
    struct Case {
        QRectF card;
        CornerRadii radii;
        ShadowList shadows;
        qreal ratio;
    };
    const ShadowList card{{QColor(0x1B, 0x2A, 0x4A, 0x14), {0, 1}, 3, 0},
                          {QColor(0x1B, 0x2A, 0x4A, 0x26), {0, 12}, 32, 0}};
    const Case cases[] = {
        {QRectF(30, 30, 420, 64), {12, 12, 12, 12}, card, 1},
        {QRectF(30.5, 20.25, 333.3, 90.7), kSoftCorners, card, 1},
        {QRectF(30, 30, 420, 64), {12, 12, 12, 12}, card, 2},
        {QRectF(31, 29, 250, 250), {26, 26, 26, 26}, {{QColor(0, 0, 0, 90), {0, 8}, 18, 2}}, 1.5},
        {QRectF(30, 30, 40, 300), {20, 0, 0, 20}, {{QColor(0, 0, 0, 90), {2, 2}, 6, 0}}, 1},
        {QRectF(30, 30, 30, 24), {40, 40, 40, 40}, {{QColor(0, 0, 0, 90), {0, 1}, 3, 0}}, 1},
    };
    for (const Case& c : cases) {
        const QImage whole = boxShadowed(c.card, c.radii, c.shadows, c.ratio, true);
        const QImage stretched = boxShadowed(c.card, c.radii, c.shadows, c.ratio, false);
        ASSERT_EQ(whole.size(), stretched.size());
        EXPECT_LE(largestDifference(whole, stretched), 1)
            << c.card.width() << "x" << c.card.height() << " at " << c.ratio;
    }
}

} // namespace
} // namespace verallo
