#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

class TransformEffect;

// A list item's entrance: it fades in while rising from below, once, when first shown. Later items start
// a little later and take a little longer, up to the ninth.
class FadeSlideIn : public QWidget {
    Q_OBJECT
public:
    FadeSlideIn(QWidget* child, int index, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The run time for `index` (clamped to 0..8).
    static int durationFor(int index);
    // The animation value for `index` at the linear progress `t` (0..1): still 0 during the delay, then the
    // overshooting curve.
    static qreal valueAt(int index, qreal t);

    // The current value (1 when settled) and what it makes of the child.
    qreal value() const { return m_value; }
    qreal opacity() const;
    qreal offsetY() const;
    QVariantAnimation* animation() { return &m_animation; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setValue(qreal value);

    QWidget* m_child;
    int m_index;
    TransformEffect* m_effect = nullptr;
    QVariantAnimation m_animation;
    qreal m_value = 1;
    bool m_played = false;
};

} // namespace verallo
