/*
 * Lays out and paints a regular grid of round dots. A paint event hands its dirty rectangle to
 * paintGrid, which asks centresWithin for the dots near it and draws them. dotCenters runs the
 * same layout with an empty rectangle, so its result is the full grid that painting picks from.
 */
#include "app/ui/dot_grid.h"

#include "app/theme/app_colors.h"
#include "app/ui/accessible_node.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace verallo {

DotGrid::DotGrid(qreal spacing, qreal opacity, bool fade, QWidget* parent)
    : QWidget(parent), m_spacing(spacing), m_opacity(opacity), m_fade(fade) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

namespace {

// The centres of the grid's dots that reach into `exposed` (its pen and a pixel of smoothing), all of them
// when it is empty.
QList<QPointF> centresWithin(const QSizeF& size, qreal spacing, const QRectF& exposed) {
    QList<QPointF> dots;
    // A step of zero or less would never carry the loops below to their end.
    if (spacing <= 0)
        return dots;
    constexpr qreal kReach = 2.2 / 2 + 1;
    qreal first = spacing / 2, top = spacing / 2;
    qreal right = size.width(), bottom = size.height();
    if (!exposed.isEmpty()) {
        // Jumps to the first column whose dot can reach the exposed part. With spacing 14 and a
        // left edge at 100, ceil(97.9 / 14 - 0.5) is 7, so x starts at 7 + 98 = 105; the dot at 91
        // reaches only to 93.1. The max with 0 keeps the start on the grid's first column.
        first += spacing * std::max<qreal>(0, std::ceil((exposed.left() - kReach) / spacing - 0.5));
        top += spacing * std::max<qreal>(0, std::ceil((exposed.top() - kReach) / spacing - 0.5));
        right = std::min(right, exposed.right() + kReach + 1);
        bottom = std::min(bottom, exposed.bottom() + kReach + 1);
    }
    for (qreal y = top; y < size.height() && y < bottom; y += spacing)
        for (qreal x = first; x < size.width() && x < right; x += spacing)
            dots.append(QPointF(x, y));
    return dots;
}

} // namespace

QList<QPointF> DotGrid::dotCenters(const QSizeF& size, qreal spacing) {
    return centresWithin(size, spacing, {});
}

QColor DotGrid::dotColor(qreal opacity) {
    return withOpacity(AppColors::label(), themeIsDark() ? opacity * 1.3 : opacity);
}

void DotGrid::paintGrid(QPainter& painter, const QSizeF& size, qreal spacing, qreal opacity, bool fade,
                        const QRectF& exposed) {
    const auto dots = centresWithin(size, spacing, exposed);
    const QColor color = dotColor(opacity);
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!fade) {
        painter.setPen(pen);
        painter.drawPoints(dots.constData(), int(dots.size()));
        painter.restore();
        return;
    }
    // Each dot fades with its height, which is the vertical mask from visible at the top to none at the
    // bottom.
    for (const auto& dot : dots) {
        QColor faded = color;
        // At height 140 a dot at y 7 keeps 95% of the alpha. A zero height yields no dots, so the
        // division is never reached with it.
        faded.setAlphaF(float(color.alphaF() * (1 - dot.y() / size.height())));
        pen.setColor(faded);
        painter.setPen(pen);
        painter.drawPoint(dot);
    }
    painter.restore();
}

void DotGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintGrid(painter, size(), m_spacing, m_opacity, m_fade, event->rect());
}

} // namespace verallo
