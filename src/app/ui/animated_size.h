#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// Holds one child at the top and takes its height, or none while closed; a change of that height animates,
// anchored at the top, with whatever does not fit clipped.
class AnimatedSize : public QWidget {
    Q_OBJECT
public:
    AnimatedSize(QWidget* child, int durationMs, QEasingCurve curve = QEasingCurve(QEasingCurve::OutCubic),
                 QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    bool isOpen() const { return m_open; }
    // Opens or closes; `animate` false jumps to the new height.
    void setOpen(bool open, bool animate = true);
    void setDuration(int ms) { m_durationMs = ms; }
    // Takes the height the child now wants (after its content changed), animating towards it.
    void refresh(bool animate = true);

    qreal shownHeight() const { return m_height; }
    int targetHeight() const;
    QVariantAnimation* animation() { return &m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void setShownHeight(qreal height);

    QPointer<QWidget> m_child;
    int m_durationMs;
    QVariantAnimation m_animation;
    qreal m_height = 0;
    bool m_open = false;
};

} // namespace verallo
