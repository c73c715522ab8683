#pragma once

#include "core/state/provider_container.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace verallo {

// Binds a widget to providers. `watch(p)` gives the provider's state and subscribes to it (once per
// provider); every change schedules the widget's update function, which runs once at the next turn of the
// event loop however many changes arrived. The update brings the widget's existing children up to date in
// place; it never recreates them, so focus, selection and half-typed text survive.
//
//   class RateLabel : public QWidget {
//   public:
//       RateLabel(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_watch(container, this,
//               [this] { refresh(); }) { ...; refresh(); }
//   private:
//       void refresh() { m_label->setText(m_watch.watch(rateTextProvider)); }
//       ProviderWatcher m_watch;
//   };
//
// Subscriptions drop when the watcher goes, with its widget (as a member or as a child object). The container
// must outlive the widget.
class ProviderWatcher : public QObject {
public:
    ProviderWatcher(ProviderContainer& container, QWidget* owner, std::function<void()> update);
    ~ProviderWatcher() override;

    template <typename P> typename P::State watch(const P& provider) {
        const void* key = provider.def().get();
        if (m_subscriptions.find(key) == m_subscriptions.end())
            m_subscriptions.emplace(
                key, m_container.listen(provider, [this](const typename P::State&) { scheduleUpdate(); }));
        return m_container.read(provider);
    }

    // Calls `listener` on every change while the widget lives (for reactions such as navigation, rather than
    // display); see ProviderContainer::listen.
    template <typename P, typename F>
    void listen(const P& provider, F listener, bool fireImmediately = false) {
        m_listenings.push_back(m_container.listen(provider, std::move(listener), fireImmediately));
    }

    template <typename P> typename P::State read(const P& provider) { return m_container.read(provider); }

    ProviderContainer& container() const { return m_container; }

    // Asks for one run of the update function at the next turn of the event loop.
    void scheduleUpdate();
    bool isUpdateScheduled() const { return m_scheduled; }

private:
    ProviderContainer& m_container;
    std::function<void()> m_update;
    std::map<const void*, ProviderSubscription> m_subscriptions;
    std::vector<ProviderSubscription> m_listenings;
    bool m_scheduled = false;
};

} // namespace verallo
