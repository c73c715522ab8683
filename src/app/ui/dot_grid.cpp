#include "app/ui/dot_grid.h"

#include "app/theme/app_colors.h"
#include "app/ui/accessible_node.h"

#include <QLinearGradient>
#include <QPainter>

namespace verallo {

DotGrid::DotGrid(qreal spacing, qreal opacity, bool fade, QWidget* parent)
    : QWidget(parent), m_spacing(spacing), m_opacity(opacity), m_fade(fade) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

QList<QPointF> DotGrid::dotCenters(const QSizeF& size, qreal spacing) {
    QList<QPointF> dots;
    if (spacing <= 0)
        return dots;
    for (qreal y = spacing / 2; y < size.height(); y += spacing)
        for (qreal x = spacing / 2; x < size.width(); x += spacing)
            dots.append(QPointF(x, y));
    return dots;
}

QColor DotGrid::dotColor(qreal opacity) {
    return withOpacity(AppColors::label(), themeIsDark() ? opacity * 1.3 : opacity);
}

void DotGrid::paintGrid(QPainter& painter, const QSizeF& size, qreal spacing, qreal opacity, bool fade) {
    const auto dots = dotCenters(size, spacing);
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
        faded.setAlphaF(float(color.alphaF() * (1 - dot.y() / size.height())));
        pen.setColor(faded);
        painter.setPen(pen);
        painter.drawPoint(dot);
    }
    painter.restore();
}

void DotGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGrid(painter, size(), m_spacing, m_opacity, m_fade);
}

} // namespace verallo
