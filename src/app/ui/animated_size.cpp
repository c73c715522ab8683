/*
 * Animates the height of a container around one child. Opening, closing and content changes all
 * reach refresh(), which compares the wanted height with the shown one and either jumps or starts
 * the animation. Each step fixes the container's height while the child keeps its full height, so
 * the container's edge uncovers or covers it. The child is hidden once a closing has ended.
 */
#include "app/ui/animated_size.h"

#include <QEvent>

#include <cmath>

namespace verallo {

AnimatedSize::AnimatedSize(QWidget* child, int durationMs, QEasingCurve curve, QWidget* parent)
    : QWidget(parent), m_child(child), m_durationMs(durationMs) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation.setEasingCurve(curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setShownHeight(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Stopping the animation does not emit finished(), so a closing that is reversed midway
        // does not hide the child.
        if (!m_open && m_child)
            m_child->hide();
    });
    if (m_child) {
        m_child->setParent(this);
        m_child->installEventFilter(this);
        m_child->hide();
    }
}

int AnimatedSize::targetHeight() const {
    if (!m_open || !m_child)
        return 0;
    // Before the first layout the width may be 0; the child's preferred width then stands in, so
    // wrapped text still gets a usable height.
    const int w = width() > 0 ? width() : m_child->sizeHint().width();
    return m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
}

void AnimatedSize::setOpen(bool open, bool animate) {
    m_open = open;
    if (open && m_child)
        m_child->show();
    refresh(animate);
}

void AnimatedSize::refresh(bool animate) {
    const qreal target = targetHeight();
    // Repeated layout requests with an unchanged target let the running animation go on;
    // restarting it each time would stretch it out.
    if (m_animation.state() == QAbstractAnimation::Running && m_animation.endValue().toReal() == target)
        return;
    m_animation.stop();
    if (!animate || m_durationMs <= 0 || target == m_height) {
        setShownHeight(target);
        if (!m_open && m_child)
            m_child->hide();
        return;
    }
    m_animation.setStartValue(m_height);
    m_animation.setEndValue(target);
    m_animation.setDuration(m_durationMs);
    m_animation.start();
}

QSize AnimatedSize::sizeHint() const {
    const int w = m_child ? m_child->sizeHint().width() : 0;
    return {w, int(std::ceil(m_height))};
}

QSize AnimatedSize::minimumSizeHint() const {
    const int w = m_child ? m_child->minimumSizeHint().width() : 0;
    return {w, int(std::ceil(m_height))};
}

void AnimatedSize::setShownHeight(qreal height) {
    m_height = height;
    // Rounded up so that a fractional height does not cut the last pixel row: 40.2 takes 41.
    setFixedHeight(int(std::ceil(height)));
    place();
}

void AnimatedSize::place() {
    if (!m_child)
        return;
    // While closing, the target is already 0, so the child keeps the height it has and is clipped
    // instead of squashed.
    const int full = m_open ? targetHeight() : m_child->height();
    m_child->setGeometry(0, 0, width(), std::max(full, 0));
}

void AnimatedSize::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the height of wrapped content. setShownHeight() stores the height
    // before it resizes the widget, so the nested resize event finds them equal and the recursion
    // ends.
    if (m_animation.state() != QAbstractAnimation::Running && m_open && std::ceil(m_height) != targetHeight())
        setShownHeight(targetHeight());
    place();
}

bool AnimatedSize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_child && event->type() == QEvent::LayoutRequest && m_open)
        refresh(isVisible());
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo
