/*
 * Answers a refused form with an error cue and then a sideways swing, made by animating the
 * contents margins of the target, which end at zero.
 */
#include "features/auth/auth_seams.h"

#include "app/ui/reduced_motion.h"
#include "core/feedback/feedback.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace verallo {

namespace {

constexpr int kShakeMs = 420;
constexpr qreal kShakeAmplitude = 8;

} // namespace

void shakeAuthFields(QWidget* target) {
    Feedback::error();
    if (!target || reduceMotion())
        return;
    // Shifting the contents through the margins moves the fields without fighting the parent's layout.
    auto* shake = new QVariantAnimation(target);
    shake->setStartValue(0.0);
    shake->setEndValue(1.0);
    shake->setDuration(kShakeMs);
    QPointer<QWidget> guard(target);
    QObject::connect(shake, &QVariantAnimation::valueChanged, target, [guard](const QVariant& value) {
        if (!guard)
            return;
        const qreal t = value.toReal();
        // Three full swings that fade out: at t = 1/12 the sine is 1 and 8 × 11/12 rounds to 7, a
        // left margin of 7; at t = 1/4 the sine is −1 and the offset −6, a right margin of 6.
        const int offset = int(std::lround(kShakeAmplitude * (1 - t) * std::sin(t * 6 * M_PI)));
        guard->setContentsMargins(std::max(offset, 0), 0, std::max(-offset, 0), 0);
    });
    QObject::connect(shake, &QVariantAnimation::finished, target, [guard] {
        if (guard)
            guard->setContentsMargins(0, 0, 0, 0);
    });
    shake->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace verallo
