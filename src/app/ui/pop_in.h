#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>

class QPainter;
class QWidget;

namespace verallo {

// The pop of an element that appears or changes: its scale runs from `from` to full size over `ms` with a
// slight overshoot (at once under reduced motion), repainting `target` on the way. The target paints
// through `apply`.
class PopIn : public QObject {
    Q_OBJECT
public:
    PopIn(QWidget* target, qreal from, int ms);

    // Starts again from `from`.
    void play();
    qreal scale() const { return m_scale; }
    QVariantAnimation* animation() { return &m_animation; }
    // Scales `painter` about the centre of `box` by the present scale.
    void apply(QPainter& painter, const QRectF& box) const;

private:
    QPointer<QWidget> m_target;
    qreal m_from;
    int m_ms;
    qreal m_scale = 1;
    QVariantAnimation m_animation;
};

} // namespace verallo
