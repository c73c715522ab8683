#pragma once

#include "core/async/shared_future.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_container.h"

#include <QCoroTask>

#include <algorithm>
#include <map>
#include <type_traits>

namespace verallo {

template <typename T> class StreamSink;

namespace detail {

// Defs: a provider's name, lifetime and recipe; the recipe type is the provider kind's.
template <typename Recipe, template <typename> class ElementT, typename Param>
class KindDef : public DefBase {
public:
    KindDef(QString name, Lifetime lifetime, Recipe recipe)
        : DefBase(std::move(name), lifetime), m_recipe(std::move(recipe)) {}
    const Recipe& recipe() const { return m_recipe; }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& container,
                                               std::shared_ptr<const DefBase> self) const override {
        return std::make_unique<ElementT<Param>>(container, std::move(self));
    }

private:
    Recipe m_recipe;
};

template <typename T> class ValueElement;
template <typename T> class FutureElement;
template <typename T> class StreamElement;

template <typename T> using ValueDef = KindDef<std::function<T(Ref&)>, ValueElement, T>;
template <typename T> using FutureDef = KindDef<std::function<QCoro::Task<T>(Ref&)>, FutureElement, T>;
template <typename T> using StreamDef = KindDef<std::function<void(Ref&, StreamSink<T>)>, StreamElement, T>;
template <typename N>
using NotifierDef = KindDef<std::function<std::unique_ptr<N>(Ref&)>, NotifierElement, N>;

template <typename T> class ValueElement : public Element<T> {
public:
    using Element<T>::Element;

protected:
    void build(Ref& ref) override {
        const auto& def = static_cast<const ValueDef<T>&>(this->def());
        m_error = nullptr;
        m_pending.reset();
        try {
            m_pending.emplace(def.recipe()(ref));
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    void publish() override {
        if (m_error)
            this->setError(std::exchange(m_error, nullptr));
        else
            this->setState(std::move(*m_pending));
        m_pending.reset();
    }

private:
    std::optional<T> m_pending;
    std::exception_ptr m_error;
};

template <typename T> AsyncValue<T> outcomeOf(const SharedFuture<T>& future, const AsyncValue<T>& previous) {
    if (future.hasError())
        return AsyncValue<T>::error(future.error()).withPrevious(previous);
    return AsyncValue<T>::data(future.result());
}

template <typename T> class FutureElement : public Element<AsyncValue<T>> {
public:
    using Element<AsyncValue<T>>::Element;

    SharedFuture<T> future() const { return m_future; }

protected:
    void build(Ref&) override {
        auto def = std::static_pointer_cast<const FutureDef<T>>(this->defPointer());
        const auto previous = this->currentState().value_or(AsyncValue<T>::loading());
        m_future = SharedFuture<T>::start(run(def, this->currentRef()));
        if (m_future.isReady()) {
            m_pending = outcomeOf(m_future, previous);
            return;
        }
        m_pending = AsyncValue<T>::loading().withPrevious(previous);
        // The build's Ref is the generation token: once it is unmounted (rebuilt or disposed) a late result
        // is dropped and this element may be gone.
        std::weak_ptr<Ref> generation = this->currentRef();
        m_future.onComplete([this, generation] {
            auto ref = generation.lock();
            if (!ref || !ref->mounted())
                return;
            this->setState(outcomeOf(m_future, *this->currentState()));
        });
    }
    void publish() override { this->setState(std::move(*m_pending)); }

private:
    // Holds the recipe (and a family's argument inside it) and the Ref alive until the coroutine ends,
    // whatever happens to the provider meanwhile.
    static QCoro::Task<T> run(std::shared_ptr<const FutureDef<T>> def, std::shared_ptr<Ref> ref) {
        co_return co_await def->recipe()(*ref);
    }

    SharedFuture<T> m_future;
    std::optional<AsyncValue<T>> m_pending;
};

template <typename T> class StreamElement : public Element<AsyncValue<T>> {
public:
    using Element<AsyncValue<T>>::Element;

    // The latest value (or error) of the current build, or the next one while none has come.
    SharedFuture<T> future() const { return m_latest.future(); }

    void receive(AsyncValue<T> next) {
        if (m_latest.isSettled())
            m_latest = Promise<T>();
        if (next.hasError())
            m_latest.fail(next.error());
        else
            m_latest.complete(*next.valueOrNull());
        if (this->isBuilding()) {
            m_pending = next.hasError() ? next.withPrevious(*m_pending) : std::move(next);
        } else {
            if (next.hasError())
                next = next.withPrevious(*this->currentState());
            this->setState(std::move(next));
        }
    }

protected:
    void build(Ref& ref) override {
        const auto& def = static_cast<const StreamDef<T>&>(this->def());
        const auto previous = this->currentState().value_or(AsyncValue<T>::loading());
        m_pending = AsyncValue<T>::loading().withPrevious(previous);
        Promise<T> next;
        // Whoever waited for the previous build's first value gets this build's instead.
        if (!m_latest.isSettled())
            m_latest.follow(next.future());
        m_latest = next;
        try {
            def.recipe()(ref, StreamSink<T>(this->currentRef(), this));
        } catch (...) {
            receive(AsyncValue<T>::error(std::current_exception()));
        }
    }
    void publish() override { this->setState(std::move(*m_pending)); }
    void disposed() override {
        if (!m_latest.isSettled())
            m_latest.fail(StateError(QStringLiteral("PROVIDER_DISPOSED")));
    }

private:
    std::optional<AsyncValue<T>> m_pending;
    Promise<T> m_latest;
};

template <typename N> class NotifierElement : public Element<typename N::State> {
public:
    using Element<typename N::State>::Element;

    N& notifier() {
        if (!m_notifier)
            this->state(); // rethrows why the recipe made none
        return *m_notifier;
    }

protected:
    void build(Ref& ref) override {
        const auto& def = static_cast<const NotifierDef<N>&>(this->def());
        m_error = nullptr;
        try {
            auto made = def.recipe()(ref);
            if (!made)
                throw StateError(QStringLiteral("NOTIFIER_MISSING: ") + this->name());
            made->m_onChange = [this](const typename N::State& state) {
                if (!this->isBuilding())
                    this->setState(state);
            };
            m_notifier = std::move(made);
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    void publish() override {
        if (m_error)
            this->setError(std::exchange(m_error, nullptr));
        else
            this->setState(m_notifier->state());
    }
    void releaseBuild() override { m_notifier.reset(); }

private:
    std::unique_ptr<N> m_notifier;
    std::exception_ptr m_error;
};

template <typename T> QCoro::Task<T> readyTask(T value) {
    co_return value;
}

} // namespace detail

// What a stream recipe pushes values and errors into. Pushes after the build was replaced or disposed are
// ignored, so a source that outlives its build (a late database notification) does no harm.
template <typename T> class StreamSink {
public:
    void add(T value) const {
        if (auto* element = live())
            element->receive(AsyncValue<T>::data(std::move(value)));
    }
    void addError(std::exception_ptr error) const {
        if (auto* element = live())
            element->receive(AsyncValue<T>::error(std::move(error)));
    }
    bool isActive() const { return live() != nullptr; }

private:
    friend class detail::StreamElement<T>;
    StreamSink(std::weak_ptr<Ref> generation, detail::StreamElement<T>* element)
        : m_generation(std::move(generation)), m_element(element) {}
    detail::StreamElement<T>* live() const {
        auto ref = m_generation.lock();
        return ref && ref->mounted() ? m_element : nullptr;
    }

    std::weak_ptr<Ref> m_generation;
    detail::StreamElement<T>* m_element;
};

// The shared shape of every provider kind: a handle to a def, overrides, and binding of a family argument.
template <typename DefT> class KindProvider : public ProviderBase {
public:
    using Def = DefT;
    using Recipe = std::remove_cvref_t<decltype(std::declval<DefT>().recipe())>;

    KindProvider(QString name, Recipe recipe, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::make_shared<const Def>(std::move(name), lifetime, std::move(recipe))) {}
    // A handle to an existing def (families).
    explicit KindProvider(std::shared_ptr<const Def> def) : ProviderBase(std::move(def)) {}

    Override overrideWith(Recipe recipe) const {
        return Override(def(), std::make_shared<const Def>(name(), def()->lifetime(), std::move(recipe)));
    }
};

// A computed value: {name, [](Ref& ref) -> T}.
template <typename T> class Provider : public KindProvider<detail::ValueDef<T>> {
public:
    using State = T;
    using ElementType = detail::ValueElement<T>;
    template <typename Arg> using FamilyRecipe = std::function<T(Ref&, const Arg&)>;
    using KindProvider<detail::ValueDef<T>>::KindProvider;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) { return value; });
    }
    template <typename Arg>
    static typename Provider::Recipe bind(std::shared_ptr<const FamilyRecipe<Arg>> fn, Arg arg) {
        return [fn, arg](Ref& ref) { return (*fn)(ref, arg); };
    }
};

// An asynchronous value: {name, [](Ref& ref) -> QCoro::Task<T>}; its state is AsyncValue<T>, its future
// (readFuture/watchFuture) the result of the current build.
template <typename T> class FutureProvider : public KindProvider<detail::FutureDef<T>> {
public:
    using State = AsyncValue<T>;
    using ElementType = detail::FutureElement<T>;
    template <typename Arg> using FamilyRecipe = std::function<QCoro::Task<T>(Ref&, const Arg&)>;
    using KindProvider<detail::FutureDef<T>>::KindProvider;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) { return detail::readyTask(value); });
    }
    template <typename Arg>
    static typename FutureProvider::Recipe bind(std::shared_ptr<const FamilyRecipe<Arg>> fn, Arg arg) {
        return [fn, arg](Ref& ref) { return (*fn)(ref, arg); };
    }
};

// Many values over time: {name, [](Ref& ref, StreamSink<T> sink) {...}}. The recipe connects a source to the
// sink and registers its disconnection with ref.onDispose. State AsyncValue<T>; the future is the first
// value.
template <typename T> class StreamProvider : public KindProvider<detail::StreamDef<T>> {
public:
    using State = AsyncValue<T>;
    using ElementType = detail::StreamElement<T>;
    template <typename Arg> using FamilyRecipe = std::function<void(Ref&, StreamSink<T>, const Arg&)>;
    using KindProvider<detail::StreamDef<T>>::KindProvider;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&, StreamSink<T> sink) { sink.add(value); });
    }
    template <typename Arg>
    static typename StreamProvider::Recipe bind(std::shared_ptr<const FamilyRecipe<Arg>> fn, Arg arg) {
        return [fn, arg](Ref& ref, StreamSink<T> sink) { (*fn)(ref, std::move(sink), arg); };
    }
};

// A notifier and its state: {name, [](Ref& ref) -> std::unique_ptr<N>}, N derived from Notifier<State>.
// read/watch give the state; notifier(p) gives the N.
template <typename N> class NotifierProvider : public KindProvider<detail::NotifierDef<N>> {
public:
    using State = typename N::State;
    using ElementType = detail::NotifierElement<N>;
    template <typename Arg> using FamilyRecipe = std::function<std::unique_ptr<N>(Ref&, const Arg&)>;
    using KindProvider<detail::NotifierDef<N>>::KindProvider;

    template <typename Arg>
    static typename NotifierProvider::Recipe bind(std::shared_ptr<const FamilyRecipe<Arg>> fn, Arg arg) {
        return [fn, arg](Ref& ref) { return (*fn)(ref, arg); };
    }
};

// Providers keyed by an argument: family(arg) is a provider of kind P, the same one for equal arguments while
// any container holds it. The recipe is P's with the argument last: [](Ref& ref, const Arg& arg) -> ...
template <typename P, typename Arg> class Family {
public:
    using Recipe = typename P::template FamilyRecipe<Arg>;

    Family(QString name, Recipe recipe, Lifetime lifetime = Lifetime::keepAlive)
        : m_shared(std::make_shared<Shared>(
              Shared{std::move(name), lifetime, std::make_shared<const Recipe>(std::move(recipe)), {}})) {}

    P operator()(const Arg& arg) const {
        auto& cache = m_shared->cache;
        if (auto found = cache.find(arg); found != cache.end()) {
            if (auto def = found->second.lock())
                return P(def);
        }
        std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
        auto def = std::make_shared<const typename P::Def>(nameFor(arg), m_shared->lifetime,
                                                           P::template bind<Arg>(m_shared->recipe, arg));
        cache.insert_or_assign(arg, def);
        return P(def);
    }

private:
    // "name(arg)" where the argument can be printed, for error texts such as a dependency cycle.
    QString nameFor(const Arg& arg) const {
        if constexpr (std::is_convertible_v<const Arg&, QString>) {
            return m_shared->name + QLatin1Char('(') + QString(arg) + QLatin1Char(')');
        } else if constexpr (std::is_arithmetic_v<Arg>) {
            return m_shared->name + QLatin1Char('(') + QString::number(arg) + QLatin1Char(')');
        } else {
            return m_shared->name;
        }
    }

    struct Shared {
        QString name;
        Lifetime lifetime;
        std::shared_ptr<const Recipe> recipe;
        std::map<Arg, std::weak_ptr<const typename P::Def>> cache;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace verallo
