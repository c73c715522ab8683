/*
 * Keeps the graph of live provider values: it creates them on demand, rebuilds those whose inputs
 * changed and removes auto-dispose ones that nobody uses. Invalidation is split in two: a change
 * only sets marks on elements, and a later read or the scheduled flush follows those marks upwards
 * and builds what really needs it. Both paths meet in ensureFresh, which may call rebuild, whose
 * publish step can mark further elements. Each edge is stored at both ends, in the watcher's
 * m_deps and the dependency's m_dependants, so the two must be changed together.
 */
#include "core/state/provider_container.h"

#include <QTimer>

#include <algorithm>

namespace verallo {

using detail::ElementBase;

void ElementBase::changed() {
    m_container.stateChanged(*this);
}

// The subscription held so far is closed first, or its listener would stay registered with no
// handle to remove it. The source is left with id 0, so its own close() removes nothing.
ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        close();
        m_container = std::move(other.m_container);
        m_key = std::exchange(other.m_key, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ProviderSubscription::close() {
    if (auto container = m_container.lock(); container && m_id != 0)
        (*container)->removeListener(m_key, m_id);
    m_container.reset();
    m_id = 0;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : m_self(std::make_shared<ProviderContainer*>(this)), m_context(std::make_unique<QObject>()) {
    for (auto& override : overrides) {
        // The key is taken before the move empties the override. When the list names one provider
        // twice, the later entry wins.
        const void* key = override.m_original.get();
        m_overrides.insert_or_assign(key, std::move(override));
    }
}

ProviderContainer::~ProviderContainer() {
    // Subscriptions that outlive the container become inert before anything is torn down.
    m_self.reset();
    dispose();
}

// The map key is the original recipe even when a replacement builds the element, so lookups
// through the provider's own handle find the overridden value.
ElementBase& ProviderContainer::obtain(const std::shared_ptr<const detail::DefBase>& def) {
    const void* key = def.get();
    if (auto found = m_elements.find(key); found != m_elements.end())
        return *found->second;
    auto effective = def;
    if (auto override = m_overrides.find(key); override != m_overrides.end())
        effective = override->second.m_replacement;
    auto element = effective->createElement(*this, effective);
    element->m_key = key;
    auto& result = *element;
    m_elements.emplace(key, std::move(element));
    // Read once and dropped: an auto-dispose value does not outlive the turn unless somebody holds on.
    considerDisposal(result);
    return result;
}

void ProviderContainer::ensureFresh(ElementBase& element) {
    if (element.m_building)
        throw StateError(QStringLiteral("PROVIDER_CYCLE: ") + element.name());
    if (element.m_check) {
        element.m_check = false;
        // A dependency that rebuilds with a new value marks this element dirty.
        const auto deps = element.m_deps;
        // If no dependency publishes a change, m_dirty stays false and the element keeps its
        // value. With C watching B and B watching A, a change in A marks B dirty and C "check"; if
        // B comes out equal, C is not built.
        for (auto* dependency : deps)
            ensureFresh(*dependency);
    }
    if (element.m_dirty)
        rebuild(element);
}

void ProviderContainer::rebuild(ElementBase& element) {
    if (element.m_ref) {
        auto previous = std::move(element.m_ref);
        previous->dispose();
        element.releaseBuild();
    }
    const auto previousDeps = std::move(element.m_deps);
    element.m_deps.clear();
    element.m_dirty = false;
    element.m_check = false;
    element.m_ref = std::make_shared<Ref>(*this, element);
    element.m_building = true;
    element.build(*element.m_ref);
    element.m_building = false;
    // Numbered after the build, so a dependency first built inside it has the lower number: if A
    // watches a new B, B gets 1 and A gets 2. Later rebuilds keep the number.
    if (element.m_builtOrder == 0)
        element.m_builtOrder = ++m_lastBuiltOrder;
    // Edges the new build did not renew are dropped only now. If the old build watched A and B and
    // the new one A and C, only B loses this dependant and may become a disposal candidate.
    for (auto* dependency : previousDeps) {
        if (std::find(element.m_deps.begin(), element.m_deps.end(), dependency) == element.m_deps.end()) {
            dependency->m_dependants.erase(&element);
            considerDisposal(*dependency);
        }
    }
    // Must follow the reset of m_building, because stateChanged ignores an element that is still
    // building and its dependants would never be marked.
    element.publish();
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    if (auto found = m_elements.find(provider.def().get()); found != m_elements.end())
        invalidateElement(*found->second);
}

void ProviderContainer::invalidateElement(ElementBase& element) {
    element.m_dirty = true;
    for (auto* dependant : element.m_dependants)
        markCheck(*dependant);
    scheduleFlush();
}

void ProviderContainer::stateChanged(ElementBase& element) {
    if (element.m_building)
        return;
    for (auto* dependant : element.m_dependants) {
        // A dependant in the middle of its build is reading this value right now.
        if (dependant->m_building)
            continue;
        dependant->m_dirty = true;
        for (auto* further : dependant->m_dependants)
            markCheck(*further);
    }
    if (!element.m_dependants.empty())
        scheduleFlush();
}

void ProviderContainer::markCheck(ElementBase& element) {
    // An element already marked has had its dependants marked too, so shared paths in the graph
    // are walked once.
    if (element.m_check)
        return;
    element.m_check = true;
    for (auto* dependant : element.m_dependants)
        markCheck(*dependant);
}

void ProviderContainer::addDependency(ElementBase& watcher, ElementBase& dependency) {
    if (std::find(watcher.m_deps.begin(), watcher.m_deps.end(), &dependency) == watcher.m_deps.end())
        watcher.m_deps.push_back(&dependency);
    dependency.m_dependants.insert(&watcher);
}

void ProviderContainer::removeListener(const void* key, int id) {
    auto found = m_elements.find(key);
    if (found == m_elements.end())
        return;
    auto& element = *found->second;
    // Element<S>::removeListener is typed; the id alone is enough through this small visitor.
    element.removeListenerById(id);
    considerDisposal(element);
}

void ProviderContainer::considerDisposal(ElementBase& element) {
    if (element.def().lifetime() != Lifetime::autoDispose)
        return;
    if (element.listenerCount() > 0 || !element.m_dependants.empty())
        return;
    // Only a candidate: flush tests the conditions again, since a listener or dependant may arrive
    // before then.
    m_disposalCandidates.insert(element.m_key);
    scheduleFlush();
}

void ProviderContainer::scheduleFlush() {
    if (m_flushScheduled || !m_context)
        return;
    m_flushScheduled = true;
    // m_context is the timer's receiver, so a pending flush is dropped when the container is
    // destroyed.
    QTimer::singleShot(0, m_context.get(), [this] { flush(); });
}

void ProviderContainer::flush() {
    // Cleared first so that changes made during this pass can schedule another one.
    m_flushScheduled = false;
    std::vector<const void*> stale;
    for (const auto& [key, element] : m_elements) {
        // Elements without listeners stay marked and are built when next read, or when a listened
        // element depends on them. Keys are collected because rebuilding can add entries to the
        // map.
        if ((element->m_dirty || element->m_check) && element->listenerCount() > 0)
            stale.push_back(key);
    }
    for (const void* key : stale) {
        // An earlier rebuild in this pass may have disposed it or brought it up to date already.
        if (auto found = m_elements.find(key); found != m_elements.end())
            ensureFresh(*found->second);
    }
    // Disposing an element can make its dependencies candidates, so a whole unused chain goes in
    // this one loop.
    while (!m_disposalCandidates.empty()) {
        const void* key = *m_disposalCandidates.begin();
        m_disposalCandidates.erase(m_disposalCandidates.begin());
        auto found = m_elements.find(key);
        if (found == m_elements.end())
            continue;
        auto& element = *found->second;
        if (element.def().lifetime() == Lifetime::autoDispose && element.listenerCount() == 0 &&
            element.m_dependants.empty())
            disposeElement(element);
    }
}

void ProviderContainer::disposeElement(ElementBase& element) {
    if (element.m_ref) {
        auto ref = std::move(element.m_ref);
        ref->dispose();
    }
    element.releaseBuild();
    element.disposed();
    for (auto* dependency : element.m_deps) {
        dependency->m_dependants.erase(&element);
        considerDisposal(*dependency);
    }
    element.m_deps.clear();
    for (auto* dependant : element.m_dependants)
        std::erase(dependant->m_deps, &element);
    // Copied out because erasing the map entry destroys the element.
    const void* key = element.m_key;
    m_disposalCandidates.erase(key);
    m_elements.erase(key);
}

void ProviderContainer::dispose() {
    std::vector<ElementBase*> order;
    for (const auto& entry : m_elements)
        order.push_back(entry.second.get());
    // Built later means watching what was built earlier: dependants go first.
    std::sort(order.begin(), order.end(),
              [](const ElementBase* a, const ElementBase* b) { return a->m_builtOrder > b->m_builtOrder; });
    for (auto* element : order) {
        if (element->m_ref) {
            auto ref = std::move(element->m_ref);
            ref->dispose();
        }
        element->releaseBuild();
        element->disposed();
    }
    // Cleared only after the loop, so the raw pointers in the order list and in the graph stay
    // valid while the builds are torn down.
    m_elements.clear();
    m_disposalCandidates.clear();
}

} // namespace verallo
