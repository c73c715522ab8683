#include "app/ui/vertical_scroll.h"

#include <QScrollArea>

namespace verallo {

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

} // namespace verallo
