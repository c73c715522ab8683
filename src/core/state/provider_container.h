#pragma once

#include "core/state/element.h"
#include "core/state/ref.h"

#include <QObject>

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace verallo {

// A handle to a provider's recipe. Providers are usually namespace-scope constants; copies are the same
// provider.
class ProviderBase {
public:
    const QString& name() const { return m_def->name(); }
    const std::shared_ptr<const detail::DefBase>& def() const { return m_def; }

protected:
    explicit ProviderBase(std::shared_ptr<const detail::DefBase> def) : m_def(std::move(def)) {}

private:
    std::shared_ptr<const detail::DefBase> m_def;
};

// Replaces one provider's recipe in a container (tests); made by a provider's overrideWith/overrideWithValue.
class Override {
public:
    Override(std::shared_ptr<const detail::DefBase> original,
             std::shared_ptr<const detail::DefBase> replacement)
        : m_original(std::move(original)), m_replacement(std::move(replacement)) {}

private:
    friend class ProviderContainer;
    std::shared_ptr<const detail::DefBase> m_original;
    std::shared_ptr<const detail::DefBase> m_replacement;
};

// A listening of a provider; destroying or closing it stops the calls. Safe to outlive the container.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription&& other) noexcept { *this = std::move(other); }
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ~ProviderSubscription() { close(); }

    void close();
    bool isActive() const { return m_id != 0 && !m_container.expired(); }

private:
    friend class ProviderContainer;
    ProviderSubscription(std::weak_ptr<ProviderContainer*> container, const void* key, int id)
        : m_container(std::move(container)), m_key(key), m_id(id) {}

    std::weak_ptr<ProviderContainer*> m_container;
    const void* m_key = nullptr;
    int m_id = 0;
};

// Owns the live value of every provider read through it. Values are built on first read and rebuilt after an
// invalidation or a change of something they watch. Rebuilds run lazily: a read rebuilds what it needs at
// once; what is listened to is rebuilt at the end of the current event-loop turn (or by `flush`), each
// element once however many of its dependencies changed. An auto-dispose value that has no listener and no
// dependant left is disposed at the end of the event-loop turn too, so a value that is dropped and read again
// in the same turn survives. UI thread only.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <typename P> typename P::State read(const P& provider) {
        auto& element = elementOf(provider);
        ensureFresh(element);
        return element.state();
    }

    // The future of an async provider's current build: its result, or for a stream its latest value (the
    // next one while none has come).
    template <typename P> auto readFuture(const P& provider) {
        auto& element = elementOf(provider);
        ensureFresh(element);
        return element.future();
    }

    template <typename P> auto& notifier(const P& provider) {
        auto& element = elementOf(provider);
        ensureFresh(element);
        return element.notifier();
    }

    // Calls `listener` on every change; it takes (next) or (optional previous, next). With `fireImmediately`
    // it is called at once with no previous value.
    template <typename P, typename F>
    [[nodiscard]] ProviderSubscription listen(const P& provider, F listener, bool fireImmediately = false) {
        using S = typename P::State;
        using Listener = typename detail::Element<S>::Listener;
        Listener wrapped;
        if constexpr (std::is_invocable_v<F&, const std::optional<S>&, const S&>)
            wrapped = std::move(listener);
        else
            wrapped = [listener = std::move(listener)](const std::optional<S>&, const S& next) {
                listener(next);
            };
        auto& element = elementOf(provider);
        ensureFresh(element);
        const int id = ++m_lastListenerId;
        element.addListener(id, wrapped);
        ProviderSubscription subscription(m_self, provider.def().get(), id);
        if (fireImmediately)
            wrapped(std::nullopt, element.state());
        return subscription;
    }

    // Marks the provider for a rebuild (if it is alive); dependants follow when its value changes.
    void invalidate(const ProviderBase& provider);
    template <typename P> typename P::State refresh(const P& provider) {
        invalidate(provider);
        return read(provider);
    }

    // Runs now the rebuilds and auto-disposals scheduled for the end of this event-loop turn.
    void flush();
    // Disposes every value (dependants before what they watch); the container stays usable and empty.
    void dispose();
    // Whether the provider currently has a live value here (tests of disposal).
    bool contains(const ProviderBase& provider) const { return m_elements.count(provider.def().get()) != 0; }

private:
    friend class Ref;
    friend class ProviderSubscription;
    friend class detail::ElementBase;

    template <typename P> typename P::ElementType& elementOf(const P& provider) {
        return static_cast<typename P::ElementType&>(obtain(provider.def()));
    }
    template <typename P>
    typename P::ElementType& watchFrom(detail::ElementBase& watcher, const P& provider) {
        auto& element = elementOf(provider);
        addDependency(watcher, element);
        ensureFresh(element);
        return element;
    }

    detail::ElementBase& obtain(const std::shared_ptr<const detail::DefBase>& def);
    void ensureFresh(detail::ElementBase& element);
    void rebuild(detail::ElementBase& element);
    void invalidateElement(detail::ElementBase& element);
    void stateChanged(detail::ElementBase& element);
    void markCheck(detail::ElementBase& element);
    void addDependency(detail::ElementBase& watcher, detail::ElementBase& dependency);
    void removeListener(const void* key, int id);
    void considerDisposal(detail::ElementBase& element);
    void disposeElement(detail::ElementBase& element);
    void scheduleFlush();

    std::map<const void*, Override> m_overrides;
    std::map<const void*, std::unique_ptr<detail::ElementBase>> m_elements;
    std::set<const void*> m_disposalCandidates;
    std::shared_ptr<ProviderContainer*> m_self;
    std::unique_ptr<QObject> m_context;
    bool m_flushScheduled = false;
    quint64 m_lastBuiltOrder = 0;
    int m_lastListenerId = 0;
};

template <typename P> typename P::State Ref::watch(const P& provider) {
    ensureMounted();
    return m_container->watchFrom(*m_element, provider).state();
}

template <typename P> auto Ref::watchFuture(const P& provider) {
    ensureMounted();
    return m_container->watchFrom(*m_element, provider).future();
}

template <typename P> typename P::State Ref::read(const P& provider) {
    ensureMounted();
    return m_container->read(provider);
}

template <typename P> auto Ref::readFuture(const P& provider) {
    ensureMounted();
    return m_container->readFuture(provider);
}

template <typename P> auto& Ref::notifier(const P& provider) {
    ensureMounted();
    return m_container->notifier(provider);
}

template <typename P, typename F> void Ref::listen(const P& provider, F listener, bool fireImmediately) {
    ensureMounted();
    m_subscriptions.push_back(m_container->listen(provider, std::move(listener), fireImmediately));
}

} // namespace verallo
