/*
 * Plays a one-time entrance on a wrapped child. The first showEvent installs a TransformEffect and
 * starts a linear 0 to 1 animation; each tick goes through valueAt, and setValue turns the result
 * into opacity and vertical offset. When it finishes, the effect is removed.
 */
#include "app/ui/fade_slide_in.h"

#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/transform_effect.h"

#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr qreal kRise = 14;

int clampIndex(int index) {
    return std::clamp(index, 0, 8);
}

} // namespace

FadeSlideIn::FadeSlideIn(QWidget* child, int index, QWidget* parent)
    : QWidget(parent), m_child(child), m_index(clampIndex(index)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& t) { setValue(valueAt(m_index, t.toReal())); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        setValue(1);
        // Settled: nothing left to draw through the effect.
        setGraphicsEffect(nullptr);
        // setGraphicsEffect(nullptr) has deleted the effect, so the pointer must not outlive it.
        m_effect = nullptr;
    });
}

int FadeSlideIn::durationFor(int index) {
    return 420 + 40 * clampIndex(index);
}

qreal FadeSlideIn::valueAt(int index, qreal t) {
    // The delay is a share of the run: index 4 waits 0.06 of its 580 ms, about 35 ms. The rest is
    // stretched back to 0..1, so t = 0.53 enters the curve at 0.5.
    const qreal delay = clampIndex(index) / 8.0 * 0.12;
    if (t <= delay)
        return 0;
    static const QEasingCurve curve = cubicBezier(0.34, 1.35, 0.64, 1.0);
    return curve.valueForProgress(std::min(1.0, (t - delay) / (1 - delay)));
}

qreal FadeSlideIn::opacity() const {
    return std::clamp(m_value, 0.0, 1.0);
}

qreal FadeSlideIn::offsetY() const {
    // Not clamped, unlike the opacity: when the curve overshoots to 1.03, the child sits 0.42 px
    // above its final place.
    return (1 - m_value) * kRise;
}

void FadeSlideIn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_played)
        return;
    m_played = true;
    const int ms = motionDur(durationFor(m_index));
    // Without motion the value keeps its initial 1, which is the settled state. The entrance still
    // counts as played, so later shows do not animate either.
    if (ms <= 0)
        return;
    m_effect = new TransformEffect(this);
    m_effect->setReach(kRise);
    setGraphicsEffect(m_effect);
    setValue(0);
    m_animation.setDuration(ms);
    m_animation.start();
}

void FadeSlideIn::setValue(qreal value) {
    m_value = value;
    if (m_effect) {
        m_effect->setOpacity(opacity());
        m_effect->setOffset(QPointF(0, offsetY()));
    }
}

} // namespace verallo
