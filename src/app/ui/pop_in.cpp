/*
 * Animates a scale value that the target reads while painting: each step stores the scale and
 * requests a repaint, and the target applies it to its painter.
 */
#include "app/ui/pop_in.h"

#include "app/ui/reduced_motion.h"

#include <QPainter>
#include <QWidget>

namespace verallo {

PopIn::PopIn(QWidget* target, qreal from, int ms)
    : QObject(target), m_target(target), m_from(from), m_ms(ms) {
    m_animation.setStartValue(from);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        if (m_target)
            m_target->update();
    });
}

void PopIn::play() {
    m_animation.stop();
    const int ms = motionDur(m_ms);
    if (ms > 0) {
        m_animation.setDuration(ms);
        m_scale = m_from;
        m_animation.start();
    } else {
        m_scale = 1;
    }
    if (m_target)
        m_target->update();
}

// With the centre at (50, 20) and a scale of 0.5, the point (70, 20) lands at (60, 20) and the
// centre stays put.
void PopIn::apply(QPainter& painter, const QRectF& box) const {
    const QPointF centre = box.center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
}

} // namespace verallo
