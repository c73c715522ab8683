#include "app/ui/vertical_scroll.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace verallo {

namespace {

// A row of chips or buttons is scrolled with the ordinary wheel too.
class SidewaysScroll : public QScrollArea {
protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        const int along = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar* bar = horizontalScrollBar();
        if (along == 0 || bar->maximum() == 0) {
            event->ignore();
            return;
        }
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
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // After setWidget, which turns the content's own fill on.
    content->setAutoFillBackground(false);
    return scroll;
}

QScrollArea* horizontalScroll(QWidget* content) {
    auto* scroll = new SidewaysScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace verallo
