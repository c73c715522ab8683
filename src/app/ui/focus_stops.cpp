#include "app/ui/focus_stops.h"

#include <QWidget>

namespace verallo {

QList<QWidget*> focusStops(QWidget* area) {
    QList<QWidget*> stops;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && w->isVisibleTo(area) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.append(w);
    }
    return stops;
}

bool focusFirstIn(QWidget* area) {
    const QList<QWidget*> stops = focusStops(area);
    if (stops.isEmpty())
        return false;
    stops.first()->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* chainAfter(QWidget* previous, const QList<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    return previous;
}

} // namespace verallo
