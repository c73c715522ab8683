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

namespace {

// `area` and what it holds that Tab may stop at, in the window's current order (read from the window: `area`
// itself need not stand before what it holds).
QList<QWidget*> tabTargets(QWidget* area) {
    const auto takesTab = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); };
    QList<QWidget*> targets;
    QWidget* window = area->window();
    for (QWidget* w = window;;) {
        if ((w == area || area->isAncestorOf(w)) && takesTab(w))
            targets << w;
        w = w->nextInFocusChain();
        if (!w || w == window)
            break;
    }
    return targets;
}

} // namespace

void chainTabs(const QList<QWidget*>& areas) {
    QList<QWidget*> order;
    for (QWidget* area : areas)
        if (area)
            order << tabTargets(area);
    if (!order.isEmpty())
        chainAfter(order.first(), order.mid(1));
}

} // namespace verallo
