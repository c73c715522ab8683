#pragma once

#include <QGraphicsEffect>

namespace verallo {

// Draws a widget (with its children) moved, scaled about its centre and faded, without changing its
// geometry: the look of entrance, shake and press animations.
class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject* parent = nullptr);

    void setOffset(QPointF offset);
    void setScale(qreal scale);
    void setOpacity(qreal opacity);
    QPointF offset() const { return m_offset; }
    qreal scale() const { return m_scale; }
    qreal opacity() const { return m_opacity; }
    // How far the drawing may move beyond the widget (it is clipped past that).
    void setReach(qreal reach);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QPointF m_offset;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    qreal m_reach = 0;
};

} // namespace verallo
