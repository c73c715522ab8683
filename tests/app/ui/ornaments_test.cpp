#include "app/ui/ornaments.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

template <typename Painter> QImage paint(const Painter& ornament, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ornament.paint(painter, QSizeF(size));
    return image;
}

} // namespace

TEST(HalfDotDecor, SitsOnTheTopOrBottomEdgeNearTheRight) {
    const QColor red(255, 0, 0);
    // W = 200: the centre is at x = 200 - 0.95 * 40 = 162.
    const QImage top = paint(HalfDotDecor{red, Qt::AlignTop | Qt::AlignRight, 40}, QSize(200, 100));
    EXPECT_EQ(top.pixel(162, 2), red.rgba());
    EXPECT_EQ(top.pixel(162, 17), red.rgba());
    EXPECT_EQ(qAlpha(top.pixel(162, 50)), 0);
    EXPECT_EQ(qAlpha(top.pixel(162, 98)), 0);
    const QImage bottom = paint(HalfDotDecor{red, Qt::AlignBottom | Qt::AlignRight, 40}, QSize(200, 100));
    EXPECT_EQ(bottom.pixel(162, 97), red.rgba());
    EXPECT_EQ(qAlpha(bottom.pixel(162, 2)), 0);
    // The ring of diameter size + 16 around it, at 60 % of the colour's opacity.
    const QRgb ring = top.pixel(162, 28);
    EXPECT_GT(qAlpha(ring), 0);
    EXPECT_LT(qAlpha(ring), 255);
}

TEST(WedgesPainter, FansFiveWedgesFromBelowWithAHub) {
    const QImage image = paint(WedgesPainter{QColor(0, 0, 255), 1.0}, QSize(200, 100));
    // Centre (100, 127), radius min(124, 127) = 124: the middle wedge is straight up, yellow.
    EXPECT_EQ(image.pixel(100, 10), QColor(0xFF, 0xC9, 0x3C).rgba());
    // The outer wedges near the left and right edges are teal.
    EXPECT_EQ(image.pixel(5, 95), QColor(0x2E, 0xC4, 0xB6).rgba());
    EXPECT_EQ(image.pixel(194, 95), QColor(0x2E, 0xC4, 0xB6).rgba());
    // The hub of radius 0.26 r shows at the bottom middle.
    EXPECT_EQ(image.pixel(100, 99), QColor(0, 0, 255).rgba());
    // Outside the radius nothing is painted.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
}
