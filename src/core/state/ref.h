#pragma once

#include "core/async/shared_future.h"
#include "core/state/element.h"

#include <functional>
#include <memory>
#include <vector>

namespace verallo {

class ProviderBase;
class ProviderSubscription;

// What a recipe gets to reach other providers. One Ref serves one build of one provider: once that build is
// replaced (the provider was invalidated or a dependency changed) or disposed, the Ref is no longer mounted
// and every call but `mounted()` raises StateError("PROVIDER_DISPOSED"). A coroutine recipe that resumes
// after its build was replaced therefore stops at its next use of the Ref, and its result is ignored anyway.
class Ref {
public:
    Ref(ProviderContainer& container, detail::ElementBase& element);
    ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // The provider's state, rebuilding this provider whenever it changes.
    template <typename P> typename P::State watch(const P& provider);
    // The future of an async provider (its current build), rebuilding this provider whenever it changes.
    template <typename P> auto watchFuture(const P& provider);
    // The provider's state, without a dependency.
    template <typename P> typename P::State read(const P& provider);
    template <typename P> auto readFuture(const P& provider);
    // The notifier object of a notifier provider, without a dependency.
    template <typename P> auto& notifier(const P& provider);
    // Calls `listener` on every change of `provider` while this build lives; `listener` takes (next) or
    // (optional previous, next).
    template <typename P, typename F>
    void listen(const P& provider, F listener, bool fireImmediately = false);

    void invalidate(const ProviderBase& provider);
    void invalidateSelf();
    // Runs when this build is replaced or disposed, in the order registered.
    void onDispose(std::function<void()> callback);

    bool mounted() const { return m_mounted; }
    // Whether a newer build will take this one's place: it was replaced already, or a value it watches
    // changed since it began. A coroutine recipe that resumes outdated need not start its work: the next
    // build does it with the new value.
    bool outdated() const;
    ProviderContainer& container() const;

private:
    friend class ProviderContainer;

    void ensureMounted() const;
    void dispose();

    ProviderContainer* m_container;
    detail::ElementBase* m_element;
    bool m_mounted = true;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
