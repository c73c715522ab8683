/*
 * Wraps a child and swings it sideways when the trigger changes. `setTrigger` starts an animation
 * from 0 to 1, `offsetAt` turns its value into a shift, and a graphics effect draws the shift
 * without moving the layout.
 */
#include "app/ui/shake.h"

#include "app/ui/reduced_motion.h"
#include "app/ui/transform_effect.h"
#include "core/feedback/feedback.h"

#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace verallo {

namespace {

constexpr qreal kSwing = 8;

} // namespace

Shake::Shake(QWidget* child, int trigger, QWidget* parent) : QWidget(parent), m_trigger(trigger) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// Five half swings that fade out: 7.2 at `t` 0.1, -5.6 at 0.3 and 0 at both ends.
qreal Shake::offsetAt(qreal t) {
    return std::sin(5 * std::numbers::pi * t) * (1 - t) * kSwing;
}

void Shake::setTrigger(int trigger) {
    if (trigger == m_trigger)
        return;
    // Stored even while hidden, so a missed change is not played on showing.
    m_trigger = trigger;
    // Off screen there is nobody to tell.
    if (!isVisible())
        return;
    Feedback::error();
    if (reduceMotion())
        return;
    if (!m_controller) {
        m_controller = new QVariantAnimation(this);
        m_controller->setStartValue(0.0);
        m_controller->setEndValue(1.0);
        m_controller->setDuration(kShakeMs);
        connect(m_controller, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& t) { setOffset(offsetAt(t.toReal())); });
        connect(m_controller, &QVariantAnimation::finished, this, [this] { setOffset(0); });
        m_effect = new TransformEffect(this);
        m_effect->setReach(kSwing);
        setGraphicsEffect(m_effect);
    }
    // `start` does nothing on a running animation; stopping first restarts the shake.
    m_controller->stop();
    m_controller->start();
}

void Shake::setOffset(qreal offset) {
    m_offset = offset;
    if (m_effect)
        m_effect->setOffset(QPointF(offset, 0));
}

} // namespace verallo
