/*
 * Draws the brand mark at one moment of its assembly, from nothing but the values in the struct.
 * Overlapping stretches of the progress drive a line growing from the centre, a fan of wedges
 * opening from left to right, a lower half widening and a dot popping up. Later parts cover
 * earlier ones, so the order of the blocks in paint matters. The gaps are strokes in the
 * background colour, not holes, so that colour has to match what lies behind.
 */
#include "app/ui/verallo_mark_painter.h"

#include "app/theme/app_colors.h"
#include "app/ui/easing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

// Maps the stretch a to b of the progress onto 0 to 1 and holds the ends outside it: 0.225 between
// 0 and 0.45 gives 0.5. The two bounds must differ.
qreal seg(qreal p, qreal a, qreal b) {
    return std::clamp((p - a) / (b - a), 0.0, 1.0);
}

const QColor kWedgeColors[] = {QColor(0x2E, 0xC4, 0xB6), QColor(0xFF, 0x86, 0x76), QColor(0xFF, 0xC9, 0x3C),
                               QColor(0xFF, 0x86, 0x76), QColor(0x2E, 0xC4, 0xB6)};

// A point on the circle at `degrees` (counter-clockwise from the positive x axis, y pointing up on screen).
QPointF onCircle(const QPointF& centre, qreal radius, qreal degrees) {
    const qreal rad = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::cos(rad), -radius * std::sin(rad));
}

} // namespace

// The radius swells and returns during the last fifth: for a side of 100 it is 40 at 0.8, 41.8 at
// 0.9 and 40 again at 1.
qreal VeralloMarkPainter::radiusAt(qreal progress, qreal side) {
    const qreal pulse = std::sin(M_PI * seg(progress, 0.8, 1.0));
    return 0.4 * side * (1 + 0.045 * pulse);
}

void VeralloMarkPainter::paint(QPainter& painter, const QSizeF& size) const {
    const qreal s = std::min(size.width(), size.height());
    const qreal a = easeInOutCubic(seg(progress, 0, 0.45));
    const qreal b = easeInOutCubic(seg(progress, 0.45, 0.78));
    // Starts before the lower half is done, and the easing runs past 1 before it settles, so the
    // dot briefly exceeds its final size.
    const qreal c = easeOutBack(seg(progress, 0.74, 0.92));
    const qreal r = radiusAt(progress, s);
    // Small marks keep gaps of 2: a side of 50 would give only 1.5, while 112 gives 3.36.
    const qreal w = std::max(0.03 * s, 2.0);
    const QPointF centre(size.width() / 2, size.height() / 2);
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    if (a > 0 && b < 1) {
        QColor line = lineColor;
        line.setAlphaF(float(line.alphaF() * (1 - b)));
        painter.setPen(QPen(line, 1.4 * w, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre - QPointF(1.16 * r * a, 0), centre + QPointF(1.16 * r * a, 0));
        painter.setPen(Qt::NoPen);
    }
    if (a > 0) {
        painter.save();
        QPainterPath reveal;
        reveal.moveTo(centre);
        // The wedges are drawn whole and this sector clips them, sweeping clockwise from the left.
        // At a = 0.5 it uncovers 90 degrees, two and a half wedges of 36.
        reveal.arcTo(circle, 180, -a * 180);
        reveal.closeSubpath();
        painter.setClipPath(reveal, Qt::IntersectClip);
        for (int i = 0; i < 5; ++i) {
            painter.setBrush(kWedgeColors[i]);
            painter.drawPie(circle, int((180 - 36 * i) * 16), -36 * 16);
        }
        painter.setPen(QPen(backgroundColor, w, Qt::SolidLine, Qt::FlatCap));
        for (int k = 1; k <= 4; ++k)
            painter.drawLine(centre, onCircle(centre, r, 180 - 36 * k));
        painter.restore();
    }
    if (b > 0) {
        painter.setBrush(markColor);
        painter.drawPie(QRectF(centre.x() - r * b, centre.y() - r, 2 * r * b, 2 * r), 180 * 16, 180 * 16);
        painter.setPen(QPen(backgroundColor, w * b, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(centre - QPointF(r, 0), centre + QPointF(r, 0));
        painter.setPen(Qt::NoPen);
    }
    if (c > 0) {
        painter.setBrush(backgroundColor);
        painter.drawEllipse(centre, 0.4 * r * c, 0.4 * r * c);
        painter.setBrush(accentColor);
        painter.drawEllipse(centre, 0.28 * r * c, 0.28 * r * c);
    }
    painter.restore();
}

bool VeralloMarkPainter::shouldRepaint(const VeralloMarkPainter& old) const {
    return old.progress != progress || old.markColor != markColor || old.backgroundColor != backgroundColor;
}

// Takes the theme's colours at the time of the call, so building one for each paint follows a
// theme change. The accent colour keeps its default.
VeralloMarkPainter VeralloMarkPainter::themed(qreal progress) {
    VeralloMarkPainter mark;
    mark.progress = progress;
    mark.markColor = themeIsDark() ? QColor(0x3B, 0x82, 0xFF) : QColor(0x0B, 0x4F, 0xD6);
    mark.lineColor = AppColors::accent();
    mark.backgroundColor = AppColors::background();
    return mark;
}

} // namespace verallo
