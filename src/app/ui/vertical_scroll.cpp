/*
 * Builds frameless scroll areas that let what lies behind them show through. The vertical one
 * hides its own bar and floats a second one over the viewport; values pass both ways between the
 * two, but range and steps only from the hidden bar to the floating one. The horizontal one shows
 * no bar and turns wheel movement on either axis into sideways scrolling. The areas are returned
 * without a parent and take ownership of their content.
 */
#include "app/ui/vertical_scroll.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace verallo {

namespace {

// Stands in for the area's own vertical bar, which stays hidden and keeps the range and position: this one
// mirrors it above the viewport instead of beside it.
class FloatingScrollBar : public QScrollBar {
public:
    explicit FloatingScrollBar(QScrollArea* area) : QScrollBar(Qt::Vertical, area), m_area(area) {
        setObjectName(QStringLiteral("floatingScrollBar"));
        QScrollBar* inner = area->verticalScrollBar();
        connect(inner, &QScrollBar::rangeChanged, this, [this] { follow(); });
        // The two value connections form a loop that ends by itself, because a scroll bar emits
        // valueChanged only when its value really changes.
        connect(inner, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
        connect(this, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            follow();
        return false;
    }

private:
    void follow() {
        const QScrollBar* inner = m_area->verticalScrollBar();
        // The range goes before the value: setting 500 while the maximum is still 100 would clamp
        // it to 100 and send that back to the hidden bar.
        setRange(inner->minimum(), inner->maximum());
        setPageStep(inner->pageStep());
        setSingleStep(inner->singleStep());
        setValue(inner->value());
        const int barWidth = sizeHint().width();
        setGeometry(m_area->width() - barWidth, 0, barWidth, m_area->height());
        setVisible(inner->maximum() > inner->minimum());
        raise();
    }

    QScrollArea* m_area;
};

// A row of chips or buttons is scrolled with the ordinary wheel too.
class SidewaysScroll : public QScrollArea {
protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        // The axis with the larger movement wins, and a tie goes to the vertical one.
        const int along = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar* bar = horizontalScrollBar();
        if (along == 0 || bar->maximum() == 0) {
            // With nothing to scroll, the event is left for an outer area to use.
            event->ignore();
            return;
        }
        // A usual wheel notch is 120, which makes three single steps. With a step of 20, a notch
        // down (-120) moves the row on by 60.
        bar->setValue(bar->value() - along * bar->singleStep() / 40);
        event->accept();
    }
};

} // namespace

void makeTransparent(QAbstractScrollArea* area) {
    area->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"
                                       " QAbstractScrollArea > QWidget { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
}

QScrollArea* verticalScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // After setWidget, which turns the content's own fill on.
    content->setAutoFillBackground(false);
    // The area is its parent and deletes it, so no pointer is kept.
    new FloatingScrollBar(scroll);
    return scroll;
}

QScrollArea* horizontalScroll(QWidget* content) {
    auto* scroll = new SidewaysScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The policy only hides the bar; it still holds the range and value that wheelEvent works
    // with.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace verallo
