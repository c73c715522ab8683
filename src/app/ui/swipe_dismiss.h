#pragma once

#include "app/theme/fonts.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace verallo {

// A row that the user removes by dragging its child from the end towards the start (right to left): behind
// it a rounded panel in the danger tint shows `icon` at its end. Dragged past the middle of its width the
// child slides out and the row folds its height away, then `dismissed` is emitted once; short of that it
// settles back. Delete (or Backspace) pressed while the child or something in it has the keys dismisses it
// too. A press that became a drag never reaches the child as a tap. No motion under reduced motion.
class SwipeDismiss : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 200;
    static constexpr int kCollapseMs = 300;
    // A drag shorter than this is still a press of the child.
    static constexpr int kDragSlop = 8;

    SwipeDismiss(QWidget* child, VrIcon icon, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // How far the child is dragged to the left, in pixels (0 or negative).
    qreal offset() const { return m_offset; }
    // 1 while shown in full, down to 0 as the row folds away.
    qreal heightFactor() const { return m_height; }
    bool isDismissing() const { return m_dismissing; }

    // Slides the child out and folds the row, as a completed drag does.
    void dismiss();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void setOffset(qreal offset);
    void settleTo(qreal offset, bool thenCollapse);
    void collapse();

    QPointer<QWidget> m_child;
    VrIcon m_icon;
    qreal m_offset = 0;
    qreal m_height = 1;
    std::optional<qreal> m_pressX;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
    bool m_dismissing = false;
    bool m_announced = false;
    QVariantAnimation m_slide;
    QVariantAnimation m_fold;
};

} // namespace verallo
