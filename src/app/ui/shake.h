#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

class TransformEffect;

// Shakes its child sideways, with the error cue, each time the count of rejected attempts changes.
class Shake : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShakeMs = 420;

    Shake(QWidget* child, int trigger = 0, QWidget* parent = nullptr);

    // A new count plays the cue and the shake; the same count does nothing.
    void setTrigger(int trigger);
    int trigger() const { return m_trigger; }
    // The sideways shift at the controller value `t`.
    static qreal offsetAt(qreal t);
    qreal offsetX() const { return m_offset; }
    bool isShaking() const { return m_controller && m_controller->state() == QAbstractAnimation::Running; }
    // Created on first use.
    QVariantAnimation* controller() const { return m_controller; }

private:
    void setOffset(qreal offset);

    int m_trigger;
    QVariantAnimation* m_controller = nullptr;
    TransformEffect* m_effect = nullptr;
    qreal m_offset = 0;
};

} // namespace verallo
