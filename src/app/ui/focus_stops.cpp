/*
 * Reads and rewrites the window's Tab order, and parks the keyboard focus while controls are
 * disabled. Both listing functions walk Qt's focus chain, which is a ring, so each walk ends when
 * it is back where it began. focusStops lists what can be used now; tabTargets also takes hidden
 * and disabled widgets, so that an order set early still holds when they appear.
 */
#include "app/ui/focus_stops.h"

#include <QWidget>

#include <algorithm>

namespace verallo {

bool holdsWidget(const QWidget* area, const QWidget* widget) {
    return area && widget && (widget == area || area->isAncestorOf(widget));
}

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

// Each widget becomes the anchor of the next: a followed by {b, c} links a to b, then b to c, and
// returns c, ready for a further call.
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
        if (holdsWidget(area, w) && takesTab(w))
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

void KeysDuringWait::setEnabled(const QList<QWidget*>& controls, bool enabled) {
    if (!m_holder)
        return;
    QWidget* focused = m_holder->window()->focusWidget();
    // The focus has to leave before the loop below disables its control, or Qt would already have
    // moved it on.
    if (!enabled && std::any_of(controls.begin(), controls.end(), [focused](const QWidget* control) {
            return holdsWidget(control, focused);
        })) {
        m_had = focused;
        m_holder->setFocus(Qt::OtherFocusReason);
    }
    for (QWidget* control : controls)
        if (control)
            control->setEnabled(enabled);
    if (!enabled || !m_had)
        return;
    QWidget* now = m_holder->window()->focusWidget();
    // Focus found on any other widget was put there during the wait and is left alone.
    if ((!now || now == m_holder) && m_had->isVisible() && m_had->isEnabled())
        m_had->setFocus(Qt::OtherFocusReason);
    m_had = nullptr;
}

} // namespace verallo
