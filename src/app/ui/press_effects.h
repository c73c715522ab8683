#pragma once

#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace verallo {

class TransformEffect;

// The shrink and fade of a pressed element, animated; shared by the two press effects.
class PressLook : public QObject {
    Q_OBJECT
public:
    PressLook(QWidget* target, qreal pressedScale, QEasingCurve pressCurve, QEasingCurve releaseCurve);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    qreal scale() const { return m_scale; }
    qreal opacity() const { return m_opacity; }
    QVariantAnimation* scaleAnimation() { return &m_scaleAnimation; }
    QVariantAnimation* opacityAnimation() { return &m_opacityAnimation; }

signals:
    void pressedChanged(bool pressed);

private:
    void apply();

    TransformEffect* m_effect;
    qreal m_pressedScale;
    QEasingCurve m_pressCurve;
    QEasingCurve m_releaseCurve;
    QVariantAnimation m_scaleAnimation;
    QVariantAnimation m_opacityAnimation;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    bool m_pressed = false;
};

// Any element that shrinks a little and dims while pressed; a tap on its whole area runs `onTap`.
class Pressable : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kPressedScale = 0.97;
    static constexpr int kPressMs = 160;

    Pressable(QWidget* child, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    PressLook& look() { return *m_look; }
    bool isPressed() const { return m_look->isPressed(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> m_onTap;
    PressLook* m_look;
};

// The pressed look for a list row that handles its own taps: it only watches the pointer. A move of more
// than 12 px from where it went down is a scroll, and clears the look.
class PressFeedback : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kPressedScale = 0.98;
    static constexpr qreal kSlop = 12;

    explicit PressFeedback(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    PressLook& look() { return *m_look; }
    bool isPressed() const { return m_look->isPressed(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void watch(QObject* object);

    QWidget* m_child;
    PressLook* m_look;
    QPointF m_down;
};

} // namespace verallo
