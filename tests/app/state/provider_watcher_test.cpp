/*
 * Checks that a widget reading providers through a ProviderWatcher is refreshed in place, once for
 * a burst of changes, and lets go of the providers when it is destroyed. A notifier change reaches
 * the watcher, which holds the refresh back until events are processed; the refresh then reads
 * both providers again into the same label. Each test counts refreshes in its own int, which the
 * view holds by reference, so it must outlive the view.
 */
#include "app/state/provider_watcher.h"
#include "core/state/state.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

class Counter : public Notifier<int> {
public:
    Counter() : Notifier(0) {}
    void increment() { setState(state() + 1); }
};

struct Providers {
    NotifierProvider<Counter> counter{"counter", [](Ref&) { return std::make_unique<Counter>(); },
                                      Lifetime::autoDispose};
    Provider<QString> title{"title", [](Ref&) { return QStringLiteral("Ventas"); }, Lifetime::autoDispose};
};

// A widget that shows the counter and a title, updating its one label in place.
class CounterView : public QWidget {
public:
    CounterView(ProviderContainer& container, const Providers& providers, int& updates)
        : m_providers(providers), m_updates(updates), m_label(new QLabel(this)),
          m_watch(container, this, [this] { refresh(); }) {
        m_label->setTextFormat(Qt::PlainText);
        (new QVBoxLayout(this))->addWidget(m_label);
        // Fills the label and makes the first watch() calls; without it the count would start at 0
        // and no provider would be watched yet.
        refresh();
    }
    QLabel* label() const { return m_label; }

private:
    void refresh() {
        ++m_updates;
        m_label->setText(m_watch.watch(m_providers.title) + QStringLiteral(": ") +
                         QString::number(m_watch.watch(m_providers.counter)));
    }

    const Providers& m_providers;
    int& m_updates;
    QLabel* m_label;
    // Declared last, so it is destroyed first, while the members its callback uses still exist.
    ProviderWatcher m_watch;
};

} // namespace

TEST(ProviderWatcher, ManyChangesInOneTurnUpdateOnceInPlace) {
    Providers providers;
    ProviderContainer container;
    int updates = 0;
    CounterView view(container, providers, updates);
    // A QPointer turns null if its label is deleted, so a refresh that replaced the label would
    // fail the comparison below.
    QPointer<QLabel> label = view.label();
    ASSERT_EQ(updates, 1);
    EXPECT_EQ(label->text(), QStringLiteral("Ventas: 0"));

    auto& counter = container.notifier(providers.counter);
    counter.increment();
    counter.increment();
    counter.increment();
    EXPECT_EQ(updates, 1); // nothing runs before the turn ends
    QCoreApplication::processEvents();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(view.label(), label.data());
    EXPECT_EQ(label->text(), QStringLiteral("Ventas: 3"));

    // A second pass shows that the three increments left no further refresh queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(updates, 2);
}

TEST(ProviderWatcher, ADestroyedWidgetStopsWatching) {
    Providers providers;
    ProviderContainer container;
    int updates = 0;
    auto* view = new CounterView(container, providers, updates);
    container.notifier(providers.counter).increment(); // an update is pending when the widget goes
    delete view;
    QCoreApplication::processEvents();
    EXPECT_EQ(updates, 1);
    // Its watched providers lost their last listener and were released.
    EXPECT_FALSE(container.contains(providers.counter));
    EXPECT_FALSE(container.contains(providers.title));
}
