/*
 * Draws a check that pops in the first time it is shown. Each animation tick turns its time into a
 * scale through scaleAt and asks for a repaint, and the painting applies that scale about the
 * centre.
 */
#include "app/ui/success_check.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"

#include <QPainter>

namespace verallo {

SuccessCheck::SuccessCheck(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Listo"));
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        m_scale = scaleAt(t.toReal());
        update();
    });
}

// The curve overshoots 1 before settling, and the cap limits how far: a check of size 50 is never
// drawn larger than 60.
qreal SuccessCheck::scaleAt(qreal t) {
    return std::min(1.2, easeOutBack(t));
}

void SuccessCheck::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_played)
        return;
    // Set before the motion check, so hiding and showing the widget again does not replay the pop,
    // animated or not.
    m_played = true;
    const int ms = motionDur(kPopMs);
    if (ms <= 0) {
        m_scale = 1;
        return;
    }
    m_animation.setDuration(ms);
    m_animation.start();
}

void SuccessCheck::paintEvent(QPaintEvent*) {
    if (m_scale <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before scaling, and the box below is laid around it;
    // otherwise the check would grow out of the top left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_scale, m_scale);
    painter.setFont(VrIcons::font(m_size));
    painter.setPen(AppColors::success());
    const QRectF box(-width() / 2.0, -height() / 2.0, width(), height());
    painter.drawText(box, Qt::AlignCenter, VrIcons::checkCircle.text());
}

} // namespace verallo
