/*
 * Draws two decorations: a half dot with a ring on the edge of a box, and a fan of five wedges
 * around a hub. Both painters work from the size of the box and restore the painter afterwards, so
 * the caller's pen, brush and clip survive. WedgesView gives the fan a widget of its own that lets
 * mouse events through.
 */
#include "app/ui/ornaments.h"

#include "app/theme/app_colors.h"
#include "app/ui/accessible_node.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace verallo {

void HalfDotDecor::paint(QPainter& painter, const QSizeF& box) const {
    // Alignment without the bottom flag counts as top.
    const bool top = !(alignment & Qt::AlignBottom);
    // In a box 300 wide, a dot of size 76 has its centre at 300 - 72.2 = 227.8 and its right edge
    // at 265.8.
    const QPointF centre(box.width() - 0.95 * size, top ? 0 : box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the half inside the box shows: the lower half at the top edge, the upper half at the bottom edge.
    painter.setClipRect(QRectF(QPointF(0, 0), box), Qt::IntersectClip);
    const QColor fill = color.current();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, size / 2, size / 2);
    painter.setBrush(Qt::NoBrush);
    // The ring has 60 % of the fill's own alpha, so it stays fainter than the dot. Its radius is 8
    // larger: 46 around a dot of 38.
    painter.setPen(QPen(withOpacity(fill, fill.alphaF() * 0.6), 1.4));
    painter.drawEllipse(centre, (size + 16) / 2, (size + 16) / 2);
    painter.restore();
}

void WedgesPainter::paint(QPainter& painter, const QSizeF& box) const {
    static const QColor colors[] = {QColor(0x2E, 0xC4, 0xB6), QColor(0xFF, 0x86, 0x76),
                                    QColor(0xFF, 0xC9, 0x3C), QColor(0xFF, 0x86, 0x76),
                                    QColor(0x2E, 0xC4, 0xB6)};
    // The centre lies below the box, so the upper part of the fan is what falls inside it. The
    // radius is capped at the centre's depth, which keeps the top within the box: at 200 by 100
    // the centre is at y 127, the radius is min(124, 127) = 124 and the top is at y 3.
    const QPointF centre(box.width() / 2, 1.27 * box.height());
    const qreal r = std::min(0.62 * box.width(), 1.27 * box.height());
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // A step is the sweep plus a gap of 0.035. With the gap before the first wedge, 0.035 + 5 *
    // 0.62132 comes to pi, so the wedges and gaps fill exactly half a circle.
    constexpr qreal kStep = 0.6213185307179586;
    constexpr qreal kSweep = 0.5863185307179586;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Clockwise angles with y down are counter-clockwise ones negated in Qt's y-up arc convention.
        const qreal start = M_PI + 0.035 + i * kStep;
        painter.setBrush(withOpacity(colors[i], opacity));
        QPainterPath sector;
        sector.moveTo(centre);
        // arcTo() first draws a line from the centre to the start of the arc, and closing the path
        // adds the other straight side.
        sector.arcTo(circle, -qRadiansToDegrees(start), -qRadiansToDegrees(kSweep));
        sector.closeSubpath();
        painter.drawPath(sector);
    }
    // Drawn after the wedges so that it covers their meeting tips.
    painter.setBrush(hubColor.current());
    painter.drawEllipse(centre, 0.26 * r, 0.26 * r);
    painter.restore();
}

WedgesView::WedgesView(WedgesPainter wedges, QWidget* parent) : QWidget(parent), m_wedges(std::move(wedges)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void WedgesView::setWedges(const WedgesPainter& wedges) {
    // Equal values ask for no repaint.
    if (wedges == m_wedges)
        return;
    m_wedges = wedges;
    update();
}

void WedgesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_wedges.paint(painter, size());
}

} // namespace verallo
