/*
 * Ties a build's access to its container and element to one mounted flag: invalidation, callback
 * registration and container access pass ensureMounted first, and dispose clears the flag for
 * good.
 */
#include "core/state/ref.h"

#include "core/state/provider_container.h"

namespace verallo {

Ref::Ref(ProviderContainer& container, detail::ElementBase& element)
    : m_container(&container), m_element(&element) {}

Ref::~Ref() = default;

bool Ref::outdated() const {
    // The mounted test must come first, because dispose leaves m_element null.
    return !m_mounted || m_element->m_dirty;
}

void Ref::ensureMounted() const {
    if (!m_mounted)
        throw StateError(QStringLiteral("PROVIDER_DISPOSED"));
}

ProviderContainer& Ref::container() const {
    ensureMounted();
    return *m_container;
}

void Ref::invalidate(const ProviderBase& provider) {
    ensureMounted();
    m_container->invalidate(provider);
}

void Ref::invalidateSelf() {
    ensureMounted();
    m_container->invalidateElement(*m_element);
}

void Ref::onDispose(std::function<void()> callback) {
    ensureMounted();
    m_onDispose.push_back(std::move(callback));
}

void Ref::dispose() {
    if (!m_mounted)
        return;
    // Cleared before the callbacks run, so a nested dispose returns at once and a callback that
    // calls onDispose gets the StateError.
    m_mounted = false;
    m_subscriptions.clear();
    auto callbacks = std::move(m_onDispose);
    m_onDispose.clear();
    for (auto& callback : callbacks)
        callback();
    m_container = nullptr;
    m_element = nullptr;
}

} // namespace verallo
