#include "app/state/provider_watcher.h"

#include <QWidget>

namespace verallo {

ProviderWatcher::ProviderWatcher(ProviderContainer& container, QWidget* owner, std::function<void()> update)
    : QObject(owner), m_container(container), m_update(std::move(update)) {}

ProviderWatcher::~ProviderWatcher() = default;

void ProviderWatcher::scheduleUpdate() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Posted to this object: a watcher destroyed before the turn ends takes the pending call with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            if (m_update)
                m_update();
        },
        Qt::QueuedConnection);
}

} // namespace verallo
