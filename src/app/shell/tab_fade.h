#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// Shows the current branch and, when the branch changes, fades it in while it slides 14 px into place from
// the side of the branch order it came from.
class TabFade : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 200;
    static constexpr qreal kSlide = 14;

    TabFade(QWidget* child, int branch, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    int branch() const { return m_branch; }
    void setBranch(int branch);

    // +1 when the last switch went to a higher branch index, -1 otherwise.
    int direction() const { return m_direction; }
    // 0 when a switch starts, 1 when it is complete (and at rest).
    qreal progress() const { return m_progress; }
    // The branch's horizontal offset and opacity now.
    qreal offset() const;
    qreal opacity() const;
    QVariantAnimation* animation() { return &m_animation; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_child;
    QWidget* m_veil;
    QVariantAnimation m_animation;
    int m_branch;
    int m_direction = 1;
    qreal m_progress = 1;
};

} // namespace verallo
