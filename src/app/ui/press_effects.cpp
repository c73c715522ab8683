/*
 * Gives pressed elements a shrink and a fade through a graphics effect on a wrapper widget.
 * PressLook holds the current scale and opacity and animates both from wherever they stand.
 * Pressable takes the left button itself and runs the tap on a release inside; PressFeedback
 * filters the events of its child tree and leaves the handling to it. Both wrappers drive the look
 * through setPressed, which ignores repeats.
 */
#include "app/ui/press_effects.h"

#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/transform_effect.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace verallo {

namespace {

constexpr qreal kPressedOpacity = 0.85;
constexpr int kLookMs = 160;

QVBoxLayout* holder(QWidget* parent, QWidget* child) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return layout;
}

} // namespace

PressLook::PressLook(QWidget* target, qreal pressedScale, QEasingCurve pressCurve, QEasingCurve releaseCurve)
    : QObject(target), m_effect(new TransformEffect(target)), m_pressedScale(pressedScale),
      m_pressCurve(std::move(pressCurve)), m_releaseCurve(std::move(releaseCurve)) {
    // The target owns the effect from here on. Giving the target another effect would delete this
    // one and leave m_effect dangling.
    target->setGraphicsEffect(m_effect);
    connect(&m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toReal();
        apply();
    });
    connect(&m_opacityAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toReal();
        apply();
    });
}

void PressLook::setPressed(bool pressed) {
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    const int ms = motionDur(kLookMs);
    // Under reduced motion the scale target stays 1, so the fade alone shows the press.
    const qreal scaleTo = pressed && !reduceMotion() ? m_pressedScale : 1.0;
    const qreal opacityTo = pressed ? kPressedOpacity : 1.0;
    m_scaleAnimation.stop();
    m_opacityAnimation.stop();
    if (ms <= 0) {
        m_scale = scaleTo;
        m_opacity = opacityTo;
        apply();
    } else {
        // Starting from the present value lets a release halfway through a press, say at 0.985,
        // turn back from there without a jump.
        m_scaleAnimation.setStartValue(m_scale);
        m_scaleAnimation.setEndValue(scaleTo);
        m_scaleAnimation.setDuration(ms);
        m_scaleAnimation.setEasingCurve(pressed ? m_pressCurve : m_releaseCurve);
        m_scaleAnimation.start();
        m_opacityAnimation.setStartValue(m_opacity);
        m_opacityAnimation.setEndValue(opacityTo);
        m_opacityAnimation.setDuration(ms);
        m_opacityAnimation.start();
    }
    emit pressedChanged(pressed);
}

void PressLook::apply() {
    m_effect->setScale(m_scale);
    m_effect->setOpacity(m_opacity);
}

Pressable::Pressable(QWidget* child, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)),
      m_look(new PressLook(this, kPressedScale, easeOutCurve(), cubicBezier(0.34, 1.35, 0.64, 1.0))) {
    holder(this, child);
    // Transparent parts take taps as well.
    setAttribute(Qt::WA_NoMousePropagation);
}

void Pressable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_look->setPressed(true);
}

void Pressable::mouseReleaseEvent(QMouseEvent* event) {
    // The widget holds the mouse from press to release, so a release outside its area arrives here
    // too; it clears the look without a tap.
    if (event->button() != Qt::LeftButton || !m_look->isPressed()) {
        event->ignore();
        return;
    }
    event->accept();
    m_look->setPressed(false);
    if (m_onTap && rect().contains(event->position().toPoint())) {
        // The copy lets the tap call setOnTap without destroying the function that is running.
        auto tap = m_onTap;
        tap();
    }
}

void Pressable::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Ungrabbed pointers (another window took it) end the press as a cancel.
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        m_look->setPressed(false);
}

PressFeedback::PressFeedback(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child),
      m_look(new PressLook(this, kPressedScale, QEasingCurve(QEasingCurve::OutCubic),
                           QEasingCurve(QEasingCurve::OutCubic))) {
    holder(this, child);
    // Presses on the row's own margins reach this wrapper rather than a child.
    installEventFilter(this);
    watch(child);
}

// Walks the widget tree and skips other objects such as layouts. Meeting a widget twice does not
// double its events: installing the same filter again only moves it to the front.
void PressFeedback::watch(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* inner : object->children())
        watch(inner);
}

void PressFeedback::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->added())
        watch(event->child());
}

bool PressFeedback::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A press that a child ignores is seen again on its parents. The position is global,
            // so m_down stays the same, and setPressed drops the repeat.
            m_down = mouse->globalPosition();
            m_look->setPressed(true);
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF moved = mouse->globalPosition() - m_down;
        // A move by (9, 9) measures about 12.7 and clears the look; (8, 8) measures about 11.3 and
        // keeps it.
        if (m_look->isPressed() && std::hypot(moved.x(), moved.y()) > kSlop)
            m_look->setPressed(false);
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchCancel:
    case QEvent::Hide:
        // Hiding any watched widget, even one deep inside the row, clears the look as well.
        m_look->setPressed(false);
        break;
    default:
        break;
    }
    // Only watched: the row keeps its own handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo
