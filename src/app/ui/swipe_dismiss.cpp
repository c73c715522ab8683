/*
 * Turns mouse and key events of the child and the widgets inside it into a swipe that can remove
 * the row. The event filter moves the child through setOffset while a drag lasts, and on release
 * settleTo either brings it back to 0 or slides it out and goes on to collapse. Collapsing runs
 * m_height from 1 to 0, and since the size hints are multiplied by it, the surrounding layout
 * closes the gap. m_dismissing marks that removal has begun and stops new presses and keys from
 * starting another; m_announced keeps the signal to a single emission.
 */
#include "app/ui/swipe_dismiss.h"

#include "app/theme/app_colors.h"
#include "app/ui/reduced_motion.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace verallo {

namespace {

constexpr qreal kPanelRadius = 16;
constexpr int kIconSize = 24;
constexpr int kIconInset = 24;

} // namespace

SwipeDismiss::SwipeDismiss(QWidget* child, VrIcon icon, QWidget* parent)
    : QWidget(parent), m_child(child), m_icon(icon) {
    child->setParent(this);
    watch(child);
    setSizePolicy(child->sizePolicy());
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOffset(value.toReal()); });
    m_fold.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_fold, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_height = value.toReal();
        updateGeometry();
        update();
    });
    // The signal waits for the end of the fold, so a listener that deletes the row does not cut
    // the animation short.
    connect(&m_fold, &QVariantAnimation::finished, this, [this] {
        if (!m_announced) {
            m_announced = true;
            emit dismissed();
        }
    });
}

// An event filter sees the events of the object it is installed on and not those of its children,
// so the whole widget tree is walked.
void SwipeDismiss::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* inner : object->children())
        if (inner->isWidgetType())
            watch(inner);
}

bool SwipeDismiss::hasHeightForWidth() const {
    return m_child && m_child->hasHeightForWidth();
}

int SwipeDismiss::heightForWidth(int width) const {
    if (!m_child)
        return 0;
    // The child's full height is scaled by the fold: 80 pixels at a factor of 0.5 give 40.
    const int full =
        m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
    return qRound(full * m_height);
}

QSize SwipeDismiss::sizeHint() const {
    if (!m_child)
        return {};
    const QSize hint = m_child->sizeHint();
    return QSize(hint.width(), qRound(hint.height() * m_height));
}

QSize SwipeDismiss::minimumSizeHint() const {
    if (!m_child)
        return {};
    const QSize hint = m_child->minimumSizeHint();
    return QSize(hint.width(), qRound(hint.height() * m_height));
}

void SwipeDismiss::resizeEvent(QResizeEvent*) {
    // Applies the same offset again, which gives the child the new width and height.
    setOffset(m_offset);
}

void SwipeDismiss::setOffset(qreal offset) {
    // Positive offsets become 0, so dragging to the right does not move the child past its resting
    // place.
    m_offset = std::min<qreal>(0, offset);
    if (m_child) {
        // A child whose height depends on its width keeps its full height while the row folds, so
        // it is clipped and not squeezed: in a row folded from 80 to 40 it stays 80 high. Other
        // children take the row's height.
        const int full = m_child->hasHeightForWidth() ? m_child->heightForWidth(width()) : height();
        m_child->setGeometry(qRound(m_offset), 0, width(), std::max(full, height()));
    }
    update();
}

void SwipeDismiss::paintEvent(QPaintEvent*) {
    // At rest the child covers the row, so the panel is left out.
    if (m_offset >= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
    painter.fillPath(panel, withOpacity(AppColors::danger(), themeIsDark() ? 0.22 : 0.14));
    painter.setPen(QColor(AppColors::danger()));
    painter.setFont(VrIcons::font(kIconSize));
    // In a row 300 wide the icon's box runs from 252 to 276, leaving the inset of 24 at the right
    // edge.
    painter.drawText(QRectF(width() - kIconInset - kIconSize, 0, kIconSize, height()), Qt::AlignCenter,
                     m_icon.text());
}

void SwipeDismiss::settleTo(qreal offset, bool thenCollapse) {
    m_slide.stop();
    const int duration = motionDur(kSettleMs);
    // With no duration the end state is set at once, and collapse is called directly because no
    // finished signal will come.
    if (duration == 0) {
        setOffset(offset);
        if (thenCollapse)
            collapse();
        return;
    }
    // Connections from the constructor or an earlier run are dropped first; otherwise they would
    // pile up and handlers would run repeatedly.
    m_slide.disconnect(this, nullptr);
    connect(&m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOffset(value.toReal()); });
    if (thenCollapse)
        connect(&m_slide, &QVariantAnimation::finished, this, [this] { collapse(); });
    m_slide.setDuration(duration);
    // Starts where the child is now, so a released drag goes on without a jump.
    m_slide.setStartValue(m_offset);
    m_slide.setEndValue(offset);
    m_slide.start();
}

void SwipeDismiss::collapse() {
    const int duration = motionDur(kCollapseMs);
    if (duration == 0) {
        m_height = 0;
        updateGeometry();
        if (!m_announced) {
            m_announced = true;
            emit dismissed();
        }
        return;
    }
    m_fold.setDuration(duration);
    m_fold.setStartValue(1.0);
    m_fold.setEndValue(0.0);
    m_fold.start();
}

void SwipeDismiss::dismiss() {
    if (m_dismissing)
        return;
    m_dismissing = true;
    // One pixel beyond the width takes the child fully out: -301 for a row of 300.
    settleTo(-width() - 1.0, true);
}

bool SwipeDismiss::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Widgets added to the child later are watched as well, or a drag begun on them would go
    // unnoticed.
    case QEvent::ChildAdded: {
        QObject* added = static_cast<QChildEvent*>(event)->child();
        if (added->isWidgetType())
            watch(added);
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !m_dismissing) {
            dismiss();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !m_dismissing) {
            // Measured in the row's coordinates, because the watched widget moves with the drag
            // and its own coordinates would shift under the pointer.
            m_pressX = mapFromGlobal(mouse->globalPosition()).x();
            // A press can catch the child while it is still settling: from -40, a further move of
            // -20 gives -60.
            m_pressOffset = m_offset;
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressX || !(mouse->buttons() & Qt::LeftButton))
            break;
        const qreal dx = mapFromGlobal(mouse->globalPosition()).x() - *m_pressX;
        // Movement to the left must exceed the slop: -8 is still a press, -9 starts the drag.
        if (!m_dragging && dx < -kDragSlop) {
            m_dragging = true;
            m_slide.stop();
            // The press is a drag now: the child lets its tap go.
            if (auto* target = qobject_cast<QWidget*>(watched)) {
                QMouseEvent away(QEvent::MouseMove, QPointF(-100000, -100000), QPointF(-100000, -100000),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &away);
            }
        }
        if (m_dragging) {
            setOffset(m_pressOffset + dx);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressX)
            break;
        m_pressX.reset();
        // Without a drag the release goes on to the child as part of an ordinary click.
        if (!m_dragging)
            break;
        m_dragging = false;
        // Exactly half is not enough: in a row of 300, -150 settles back and -151 dismisses.
        if (-m_offset > width() / 2.0) {
            m_dismissing = true;
            settleTo(-width() - 1.0, true);
        } else {
            settleTo(0, false);
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo
