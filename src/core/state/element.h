#pragma once

#include "core/errors.h"

#include <QString>

#include <algorithm>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace verallo {

class ProviderContainer;
class Ref;

// Whether a provider's value outlives its last reader: `keepAlive` values stay until invalidated or until the
// container goes; `autoDispose` values are disposed once nothing listens to or watches them any more.
enum class Lifetime { keepAlive, autoDispose };

namespace detail {

class ElementBase;

// The recipe side of a provider: immutable, shared by every container that reads it.
class DefBase {
public:
    DefBase(QString name, Lifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime) {}
    virtual ~DefBase() = default;
    const QString& name() const { return m_name; }
    Lifetime lifetime() const { return m_lifetime; }
    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container,
                                                       std::shared_ptr<const DefBase> self) const = 0;

private:
    QString m_name;
    Lifetime m_lifetime;
};

// The live value of one provider inside one container, with its place in the dependency graph. Only the
// container changes the graph fields.
class ElementBase {
public:
    ElementBase(ProviderContainer& container, std::shared_ptr<const DefBase> def)
        : m_container(container), m_def(std::move(def)) {}
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const QString& name() const { return m_def->name(); }
    const DefBase& def() const { return *m_def; }

protected:
    // Runs the recipe with `ref` and keeps the outcome aside; nobody is told yet.
    virtual void build(Ref& ref) = 0;
    // Makes the outcome of `build` the state, telling listeners and dependants when it changed.
    virtual void publish() = 0;
    // Drops what the previous build owned (a notifier) before the next build or the final disposal.
    virtual void releaseBuild() {}
    // The element leaves the container for good.
    virtual void disposed() {}
    virtual int listenerCount() const = 0;
    virtual void removeListenerById(int id) = 0;

    bool isBuilding() const { return m_building; }
    const std::shared_ptr<const DefBase>& defPointer() const { return m_def; }
    const std::shared_ptr<Ref>& currentRef() const { return m_ref; }
    // The state changed: dependants must be built again.
    void changed();

    ProviderContainer& m_container;

private:
    friend class verallo::ProviderContainer;
    friend class verallo::Ref;

    std::shared_ptr<const DefBase> m_def;
    const void* m_key = nullptr;
    std::vector<ElementBase*> m_deps;
    std::set<ElementBase*> m_dependants;
    std::shared_ptr<Ref> m_ref;
    // Push-pull invalidation: a change marks direct dependants dirty (build again) and everything further
    // down "check" (look at the dependencies first; build only if one of them really changed). That is what
    // builds each element once when several of its dependencies change together.
    bool m_dirty = true;
    bool m_check = false;
    bool m_building = false;
    quint64 m_builtOrder = 0;
};

// An element whose state has the type S. Listeners get (previous, next); previous is empty on the first call
// of a listener that fires at once.
template <typename S> class Element : public ElementBase {
public:
    using Listener = std::function<void(const std::optional<S>&, const S&)>;
    using ElementBase::ElementBase;

    bool hasState() const { return m_state.has_value(); }
    // The current state; rethrows the failure of a recipe that threw.
    const S& state() const {
        if (m_error)
            std::rethrow_exception(m_error);
        if (!m_state)
            throw StateError(QStringLiteral("PROVIDER_NOT_BUILT: ") + name());
        return *m_state;
    }

    // `id` is unique in the container, so a stale subscription can never remove somebody else's listener.
    void addListener(int id, Listener listener) { m_listeners.emplace_back(id, std::move(listener)); }
    void removeListener(int id) {
        std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
    }

protected:
    const std::optional<S>& currentState() const { return m_state; }
    int listenerCount() const override { return static_cast<int>(m_listeners.size()); }
    void removeListenerById(int id) override { removeListener(id); }

    void setState(S next) {
        std::optional<S> previous = std::move(m_state);
        const bool hadError = m_error != nullptr;
        m_error = nullptr;
        m_state = std::move(next);
        bool same = false;
        if constexpr (std::equality_comparable<S>)
            same = previous && !hadError && *previous == *m_state;
        if (same)
            return;
        changed();
        notify(previous);
    }

    // A failed synchronous recipe: readers get the exception, dependants rebuild, listeners are not called
    // (they have no value to receive).
    void setError(std::exception_ptr error) {
        m_error = std::move(error);
        changed();
    }

private:
    void notify(const std::optional<S>& previous) {
        // Listeners may subscribe or unsubscribe while being told; only those still subscribed are called.
        const auto snapshot = m_listeners;
        const S current = *m_state;
        for (const auto& [id, listener] : snapshot) {
            const bool subscribed = std::any_of(m_listeners.begin(), m_listeners.end(),
                                                [id = id](const auto& entry) { return entry.first == id; });
            if (subscribed)
                listener(previous, current);
        }
    }

    std::optional<S> m_state;
    std::exception_ptr m_error;
    std::vector<std::pair<int, Listener>> m_listeners;
};

} // namespace detail
} // namespace verallo
