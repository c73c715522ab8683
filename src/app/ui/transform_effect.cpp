/*
 * Takes the widget's picture as a pixmap and paints it with an offset, a scale and an opacity. The
 * setters schedule a repaint when their value changes; setReach instead enlarges the area the
 * effect may paint in.
 */
#include "app/ui/transform_effect.h"

#include <QPainter>

namespace verallo {

TransformEffect::TransformEffect(QObject* parent) : QGraphicsEffect(parent) {}

void TransformEffect::setOffset(QPointF offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void TransformEffect::setScale(qreal scale) {
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void TransformEffect::setOpacity(qreal opacity) {
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void TransformEffect::setReach(qreal reach) {
    m_reach = reach;
    // Qt has to be told that the bounding rectangle changed, or it would go on using the old one.
    updateBoundingRect();
}

QRectF TransformEffect::boundingRectFor(const QRectF& rect) const {
    return rect.adjusted(-m_reach, -m_reach, m_reach, m_reach);
}

void TransformEffect::draw(QPainter* painter) {
    if (m_opacity <= 0)
        return;
    QPoint at;
    // Through a pixmap, so that the children move with their parent and nested effects compose.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied with the painter's own opacity, so fades combine: 0.5 within 0.5 gives 0.25.
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_offset);
    if (m_scale != 1) {
        // Moving the origin to the centre and back keeps the centre fixed while scaling.
        painter->translate(box.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-box.center());
    }
    painter->drawPixmap(at, source);
    painter->restore();
}

} // namespace verallo
