#pragma once

#include "app/ui/accessible_node.h"

#include <QColor>
#include <QCoroTask>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QPainter;

namespace verallo {

// Draws the goal ring in a square of `size`: inset 4 px, an 8 px stroke with round ends, the whole circle in
// `track`, then from the top clockwise `progress` (clamped to 0..1) of it in `fill`; at 0.005 or less only
// the track shows.
void paintGoalRing(QPainter& painter, const QSizeF& size, qreal progress, const QColor& fill,
                   const QColor& track);

// The day goal as a ring that fills to the percentage (full from 100 on) with the real figure in its centre,
// "150%". It fills from empty over 1100 ms with a slight overshoot when first shown, and from where it stands
// when the figure changes (at once under reduced motion). With a tap it is a button ("Qué es la meta del
// día"); it always reads "Meta del día: N %".
class GoalRing : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kFillMs = 1100;

    GoalRing(int percent, int size, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    int percent() const { return m_percent; }
    void setPercent(int percent);
    // The fill drawn now, 0 to 1.
    qreal progress() const { return m_progress; }
    // Where the fill goes: the percentage over 100, clamped to 0..1.
    qreal target() const;
    QVariantAnimation* animation() { return &m_animation; }

    QSize sizeHint() const override { return {m_size, m_size}; }

    QAccessible::Role accessibleNodeRole() const override;
    QString accessibleNodeLabel() const override;
    bool accessibleNodeExcludesChildren() const override { return true; }
    bool accessibleNodePress() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fill();

    int m_percent;
    int m_size;
    std::function<void()> m_onTap;
    QVariantAnimation m_animation;
    qreal m_progress = 0;
    bool m_shown = false;
};

// "¿Qué es la meta del día?": what the goal compares, for `weekday` ("martes"), with "Entendido" to close.
// Ends when the dialog closes.
QCoro::Task<> showGoalExplanation(QWidget* context, QString weekday);

} // namespace verallo
