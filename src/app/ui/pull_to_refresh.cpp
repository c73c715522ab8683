/*
 * Adds up the upward wheel turns made while a scroll area stands at its top and runs a callback
 * once they reach kPullDistance; events are only observed, so the area still handles them.
 */
#include "app/ui/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace verallo {

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, std::function<void()> onPull)
    : QObject(area), m_area(area), m_viewport(area->viewport()), m_onPull(std::move(onPull)) {
    m_viewport->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's wheel: the area may be half destroyed when its last events come through.
    if (event->type() == QEvent::Wheel && watched == m_viewport) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_area->verticalScrollBar();
        // A purely sideways turn has y 0 and so starts the pull over too.
        if (bar->value() == bar->minimum() && wheel->angleDelta().y() > 0) {
            m_pulled += wheel->angleDelta().y();
            if (m_pulled >= kPullDistance) {
                // Zeroed before the callback: at 120 a notch, the third notch fires and the next
                // pull needs another 360.
                m_pulled = 0;
                if (m_onPull)
                    m_onPull();
            }
        } else {
            m_pulled = 0;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace verallo
