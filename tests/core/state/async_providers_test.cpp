/*
 * Drives future, stream and notifier providers through a ProviderContainer and checks which state
 * readers, listeners and held futures see. Gates stands in for slow work: a provider's build
 * suspends on a promise, and the test completes or fails that promise when it likes. Reading,
 * listening or taking a future starts a build, so that step has to come before the test reaches
 * for the build's promise or sink. After invalidate a further read starts the next build, which
 * has a promise or sink of its own. Disposal of providers nobody listens to waits for the end of
 * the event loop turn, hence the processEvents calls.
 */
#include "core/state/state.h"
#include "support/event_loop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace verallo;

namespace {

// Each build of a gated provider waits for its own promise, so a test decides when and in which order builds
// finish.
struct Gates {
    // A deque, because emplace_back leaves references to its elements valid: a Promise obtained
    // from build() survives later builds.
    std::deque<Promise<int>> promises;
    int builds = 0;

    // Appends one promise per call, so the nth build to get here owns the nth promise.
    SharedFuture<int> next() {
        ++builds;
        promises.emplace_back();
        return promises.back().future();
    }
    // Counts from 1: build(2) is promises[1]. If that build has not started yet, at() throws
    // std::out_of_range.
    Promise<int>& build(int n) { return promises.at(static_cast<std::size_t>(n - 1)); }
};

// Holds the gates by reference across the suspension, so they must outlive each unfinished build.
// The tests declare them before the provider and the container.
QCoro::Task<int> gated(Gates& gates) {
    co_return co_await gates.next();
}

} // namespace

TEST(FutureProvider, KeepsThePreviousDataWhileReloadingAndAfterAnError) {
    Gates gates;
    FutureProvider<int> value{"value", [&](Ref&) { return gated(gates); }};
    ProviderContainer container;
    EXPECT_TRUE(container.read(value).isLoading());
    EXPECT_FALSE(container.read(value).hasValue());

    // Completing resumes the waiting coroutine before complete() returns, so the next read sees
    // the data without a turn of the event loop.
    gates.build(1).complete(1);
    EXPECT_EQ(container.read(value), AsyncValue<int>::data(1));

    container.invalidate(value);
    // This read starts the second build; without it build(2) below would have no promise to
    // return.
    auto reloading = container.read(value);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.valueOrNull(), 1);

    // A failed reload carries the error and the old data together, so value() gives 1 instead of
    // rethrowing.
    gates.build(2).fail(std::runtime_error("sin conexión"));
    auto failed = container.read(value);
    EXPECT_FALSE(failed.isLoading());
    EXPECT_TRUE(failed.hasError());
    EXPECT_TRUE(failed.hasValue());
    EXPECT_EQ(failed.value(), 1);

    container.invalidate(value);
    // The result is dropped on purpose: the read is here to start the third build.
    container.read(value);
    gates.build(3).complete(3);
    EXPECT_EQ(container.read(value), AsyncValue<int>::data(3));
}

TEST(FutureProvider, ALateResultOfAReplacedBuildIsIgnored) {
    struct Row {
        const char* what;
        bool olderFinishesFirst;
    };
    for (const Row& row : {Row{"older first", true}, Row{"older last", false}}) {
        SCOPED_TRACE(row.what);
        Gates gates;
        FutureProvider<int> value{"value", [&](Ref&) { return gated(gates); }};
        ProviderContainer container;
        std::vector<AsyncValue<int>> heard;
        // Listening starts build 1, and the callback records each state published from then on.
        auto subscription =
            container.listen(value, [&](const AsyncValue<int>& next) { heard.push_back(next); });
        container.invalidate(value);
        // Starts build 2 while build 1 is still suspended, so two runs of the same provider are in
        // flight.
        container.read(value);
        ASSERT_EQ(gates.builds, 2);
        if (row.olderFinishesFirst) {
            gates.build(1).complete(10);
            // The stale 10 must not end the loading state, which belongs to build 2.
            EXPECT_TRUE(container.read(value).isLoading());
            gates.build(2).complete(20);
        } else {
            gates.build(2).complete(20);
            // Here 20 is already shown when the stale 10 arrives, and it must not be overwritten.
            gates.build(1).complete(10);
        }
        EXPECT_EQ(container.read(value), AsyncValue<int>::data(20));
        // The final value alone would not reveal a 10 that was published briefly and then
        // replaced.
        for (const auto& state : heard)
            EXPECT_NE(state.valueOrNull(), 10);
    }
}

TEST(FutureProvider, ChainsOtherAsyncProvidersThroughTheirFutures) {
    Gates gates;
    FutureProvider<int> rate{"rate", [&](Ref&) { return gated(gates); }};
    FutureProvider<int> price{"price", [&](Ref& ref) -> QCoro::Task<int> {
                                  // The future is taken before the first suspension, and the await
                                  // binds tighter than the product: 21 from rate gives 42.
                                  auto pending = ref.watchFuture(rate);
                                  co_return co_await pending * 2;
                              }};
    ProviderContainer container;
    auto result = container.readFuture(price);
    EXPECT_FALSE(result.isReady());
    // One gate serves both providers, since price has no promise of its own and waits for rate's.
    gates.build(1).complete(21);
    EXPECT_EQ(test::await(result.task()), 42);

    // The watched future changes: the dependant is built again from the new one.
    container.invalidate(rate);
    // Asking for price also starts rate's second build, which creates the promise completed next
    // with 50.
    auto second = container.readFuture(price);
    gates.build(2).complete(50);
    EXPECT_EQ(test::await(second.task()), 100);
    EXPECT_EQ(container.read(price), AsyncValue<int>::data(100));
}

TEST(FutureProvider, AnOverriddenValueIsDataAtOnce) {
    // The recipe throws if it ever runs, so getting data shows that the override bypasses it.
    FutureProvider<int> value{"value",
                              [](Ref&) -> QCoro::Task<int> { throw std::logic_error("not in tests"); }};
    ProviderContainer container({value.overrideWithValue(9)});
    EXPECT_EQ(container.read(value), AsyncValue<int>::data(9));
}

TEST(FutureProvider, ACoroutineResumingAfterDisposalIsHarmless) {
    Gates gates;
    bool sawUnmounted = false;
    int disposals = 0;
    // The family argument and the Ref are used after the await, when the provider is long gone.
    Family<FutureProvider<QString>, QString> label{"label",
                                                   [&](Ref& ref, const QString& id) -> QCoro::Task<QString> {
                                                       ref.onDispose([&] { ++disposals; });
                                                       const int n = co_await gates.next();
                                                       // mounted() may be asked after disposal and answers
                                                       // false, whereas reading through such a Ref raises,
                                                       // as the next test shows.
                                                       sawUnmounted = !ref.mounted();
                                                       co_return id + QString::number(n);
                                                   },
                                                   Lifetime::autoDispose};
    auto container = std::make_unique<ProviderContainer>();
    auto future = container->readFuture(label(QStringLiteral("p-")));
    QCoreApplication::processEvents(); // nobody listens: disposed at the end of the turn
    EXPECT_FALSE(container->contains(label(QStringLiteral("p-"))));
    EXPECT_EQ(disposals, 1);
    // Destroys the container while the coroutine is still suspended on its gate; the gate and the
    // future live outside it.
    container.reset();
    gates.build(1).complete(5);
    EXPECT_TRUE(sawUnmounted);
    // The held future still receives the run's result, built from the argument "p-" and the 5
    // given after disposal.
    EXPECT_EQ(future.result(), QStringLiteral("p-5"));
}

TEST(FutureProvider, RefUseAfterReplacementRaisesInsideTheOldRun) {
    Gates gates;
    int source = 1;
    Provider<int> input{"input", [&](Ref&) { return source; }};
    FutureProvider<int> value{"value", [&](Ref& ref) -> QCoro::Task<int> {
                                  const int n = co_await gates.next();
                                  // Reads through the Ref after the await: fine in the current
                                  // run, a StateError in a run that was replaced meanwhile.
                                  co_return n + ref.read(input);
                              }};
    ProviderContainer container;
    auto first = container.readFuture(value);
    container.invalidate(value);
    auto second = container.readFuture(value);
    gates.build(1).complete(1);
    // Asserted first because, without an error, result() would simply return and the message check
    // in the catch would be skipped unnoticed.
    ASSERT_TRUE(first.hasError());
    try {
        first.result();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("PROVIDER_DISPOSED"));
    }
    // The replacement run is still current, so its read works: 2 plus the input's 1.
    gates.build(2).complete(2);
    EXPECT_EQ(second.result(), 3);
}

TEST(StreamProvider, PublishesEveryValueAndStopsItsSourceWhenDisposed) {
    // The recipe copies its sink out here, which lets the test play the part of the source.
    std::optional<StreamSink<int>> source;
    int stops = 0;
    StreamProvider<int> watched{"watched",
                                [&](Ref& ref, StreamSink<int> sink) {
                                    source = sink;
                                    ref.onDispose([&] { ++stops; });
                                },
                                Lifetime::autoDispose};
    ProviderContainer container;
    std::vector<std::optional<int>> heard;
    auto subscription =
        container.listen(watched, [&](const AsyncValue<int>& next) { heard.push_back(next.valueOrNull()); });
    auto first = container.readFuture(watched);
    EXPECT_TRUE(container.read(watched).isLoading());
    source->add(1);
    source->add(2);
    source->addError(std::make_exception_ptr(std::runtime_error("lectura")));
    // A future taken before the first event settles on that event, so the later 2 and the error do
    // not alter it.
    EXPECT_EQ(first.result(), 1);
    // A future asked for after the error gives the error, although the state still holds 2.
    EXPECT_THROW(container.readFuture(watched).result(), std::runtime_error);
    auto failed = container.read(watched);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.valueOrNull(), 2);
    // The third entry is the error state, which keeps the last value 2.
    EXPECT_EQ(heard, (std::vector<std::optional<int>>{1, 2, 2}));

    subscription.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(source->isActive());
    source->add(3); // a late notification of a source that was already stopped
    EXPECT_EQ(heard.size(), 3u);
}

TEST(StreamProvider, ARebuildReplacesTheSinkAndKeepsTheLastValue) {
    // One sink per build in build order: sinks[0] is the first build's, sinks[1] the one after the
    // first invalidate.
    std::vector<StreamSink<int>> sinks;
    StreamProvider<int> watched{"watched", [&](Ref&, StreamSink<int> sink) { sinks.push_back(sink); }};
    ProviderContainer container;
    auto early = container.readFuture(watched);
    container.invalidate(watched);
    container.read(watched);
    sinks[1].add(1);
    EXPECT_EQ(early.result(), 1); // a waiter of a replaced build gets the new build's value

    container.invalidate(watched);
    auto reloading = container.read(watched);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.valueOrNull(), 1);
    // Taken during a reload, so it waits for the new build instead of handing out the old 1.
    auto next = container.readFuture(watched);
    EXPECT_FALSE(next.isReady());
    sinks[1].add(99); // the replaced build's source is not heard any more
    EXPECT_TRUE(container.read(watched).isLoading());
    sinks[2].add(2);
    sinks[2].add(3);
    // The waiting future keeps 2, the first value after it was taken, while the state has moved on
    // to 3.
    EXPECT_EQ(next.result(), 2);
    EXPECT_EQ(container.read(watched), AsyncValue<int>::data(3));
    EXPECT_EQ(container.readFuture(watched).result(), 3);
}

namespace {

class Cart : public Notifier<int> {
public:
    explicit Cart(int start) : Notifier(start) {}
    // Adding 0 sets a state equal to the present one, which the test uses to show that equal
    // states are not announced.
    void add(int n) { setState(state() + n); }
};

} // namespace

TEST(NotifierProvider, StateChangesReachListenersAndDependants) {
    int start = 0;
    Provider<int> startProvider{"start", [&](Ref&) { return start; }};
    NotifierProvider<Cart> cart{"cart",
                                [&](Ref& ref) { return std::make_unique<Cart>(ref.watch(startProvider)); }};
    // Not built until the read below, after the additions, so it sees the state they left.
    Provider<QString> label{"label", [&](Ref& ref) { return QString::number(ref.watch(cart)); }};
    ProviderContainer container;
    std::vector<int> heard;
    auto subscription = container.listen(cart, [&](int next) { heard.push_back(next); });
    container.notifier(cart).add(2);
    container.notifier(cart).add(0); // the same state: nobody is told
    container.notifier(cart).add(3);
    // Heard with no flush in between: 0 + 2 = 2, then 2 + 3 = 5.
    EXPECT_EQ(heard, (std::vector<int>{2, 5}));
    EXPECT_EQ(container.read(label), QStringLiteral("5"));

    // A watched dependency changes: the notifier is made again, the old one is gone.
    auto alive = container.notifier(cart).liveness();
    start = 10;
    container.invalidate(startProvider);
    // Runs the pending rebuild now instead of at the end of the turn.
    container.flush();
    EXPECT_TRUE(alive.expired());
    // The new Cart starts from 10; the 5 collected by the old one is not carried over.
    EXPECT_EQ(container.read(cart), 10);
    EXPECT_EQ(heard.back(), 10);
}
