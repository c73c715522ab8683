/*
 * Exercises work that starts on the first wait and is then shared: FnFuture and LazyFuture, their
 * timeouts, the AbortSwitch that tells work to stop, and SingleFlight, which joins callers to a
 * run in progress. A test holds the work at a Promise, starts waiters with SharedFuture::start,
 * then completes or fails the promise and reads the results at once, since waiters resume inside
 * that call. Time comes from a FakeClock that moves only when the test advances it, so limits are
 * checked to the millisecond.
 */
#include "core/async/lazy_future.h"
#include "core/async/single_flight.h"
#include "core/async/timeout.h"
#include "core/time/clock.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace verallo;
using namespace std::chrono_literals;

namespace {

// A piece of work whose completion the test controls.
struct Gate {
    int starts = 0;
    Promise<int> promise;

    FnFuture<int> lazy() {
        // The closure holds a pointer to the Gate, so the Gate must outlive every run started from
        // it. starts goes up before the wait, which lets a test tell a started run from a finished
        // one.
        return FnFuture<int>([this]() -> QCoro::Task<int> {
            ++starts;
            co_return co_await promise.future();
        });
    }
};

// Takes f by reference, so the future must still exist when the body awaits it. The body runs at
// the call up to its first real suspension, so calling plus is enough to start the work.
QCoro::Task<int> plus(LazyFuture<int>& f, int n) {
    co_return (co_await f) + n;
}

} // namespace

TEST(LazyFuture, NothingRunsUntilAwaited) {
    Gate gate;
    auto f = gate.lazy();
    EXPECT_EQ(gate.starts, 0);
    EXPECT_FALSE(f.isStarted());
    {
        auto unused = gate.lazy(); // made and dropped without a wait
    }
    EXPECT_EQ(gate.starts, 0);

    auto first = plus(f, 1);
    EXPECT_EQ(gate.starts, 1);
    EXPECT_TRUE(f.isStarted());
    gate.promise.complete(0); // lets the suspended coroutines finish and free their frames
}

TEST(LazyFuture, TwoAwaitersShareOneRunAndOneResult) {
    Gate gate;
    auto f = gate.lazy();
    // A copy refers to the same run, so b below joins the work that a has started and starts stays
    // at 1.
    auto copy = f; // copies share the run too
    auto a = SharedFuture<int>::start(plus(f, 1));
    auto b = SharedFuture<int>::start(plus(copy, 2));
    EXPECT_EQ(gate.starts, 1);
    EXPECT_FALSE(a.isReady());
    gate.promise.complete(40);
    // No event loop turns here: complete(40) has already resumed both waiters, giving 40 + 1 and
    // 40 + 2.
    ASSERT_TRUE(a.isReady() && b.isReady());
    EXPECT_EQ(a.result(), 41);
    EXPECT_EQ(b.result(), 42);
    // A late waiter gets the stored result without a new run.
    EXPECT_EQ(test::await(plus(f, 0)), 40);
    EXPECT_EQ(gate.starts, 1);
}

TEST(LazyFuture, TwoAwaitersShareOneException) {
    Gate gate;
    auto f = gate.lazy();
    auto a = SharedFuture<int>::start(plus(f, 1));
    auto b = SharedFuture<int>::start(plus(f, 2));
    gate.promise.fail(std::runtime_error("boom"));
    ASSERT_TRUE(a.hasError() && b.hasError());
    EXPECT_THROW(a.result(), std::runtime_error);
    EXPECT_THROW(b.result(), std::runtime_error);
    EXPECT_EQ(gate.starts, 1);
}

TEST(LazyFuture, ThenAndWhenCompleteStartTheWork) {
    Gate gate;
    auto f = gate.lazy();
    int seen = 0;
    bool completed = false;
    // then() starts the work by itself, with nobody awaiting f, and its callback gets the value
    // when the promise completes.
    f.then([&](const int& v) { seen = v; });
    EXPECT_EQ(gate.starts, 1);
    f.whenComplete([&] { completed = true; });
    gate.promise.complete(7);
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(completed);
}

TEST(LazyFuture, CaptureOfACoroutineLambdaOutlivesTheLazyFuture) {
    Promise<int> release;
    SharedFuture<QString> result;
    {
        const QString prefix = QStringLiteral("n=");
        FnFuture<QString> f([prefix, release]() -> QCoro::Task<QString> {
            const int n = co_await release.future();
            co_return prefix + QString::number(n); // reads the capture after the LazyFuture is gone
        });
        // Starts the coroutine and keeps only its result. f, which was given the lambda, dies at
        // the end of this block while the coroutine is still suspended, so the captured prefix has
        // to be kept alive by the run itself.
        result = f.future();
    }
    release.complete(5);
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(result.result(), QStringLiteral("n=5"));
}

TEST(Timeout, RaisesAndLeavesWorkThatCannotStopRunning) {
    FakeClock clock;
    Gate gate;
    auto f = gate.lazy();
    auto limited = SharedFuture<int>::start(f.timeout(6s, clock));
    // One millisecond short of the limit; the next advance lands on exactly 6 s, which already
    // counts as timed out.
    clock.advance(5999ms);
    EXPECT_FALSE(limited.isReady());
    clock.advance(1ms);
    ASSERT_TRUE(limited.hasError());
    EXPECT_THROW(limited.result(), TimeoutException);

    // Work that does not listen to its switch goes on, and a later waiter still gets its result.
    EXPECT_FALSE(f.future().isReady());
    gate.promise.complete(3);
    // future() joins the run that the timed-out waiter started, so the value 3 arrives and starts
    // is still 1.
    EXPECT_EQ(f.future().result(), 3);
    EXPECT_EQ(gate.starts, 1);
}

TEST(Timeout, StopsWorkThatListensToItsSwitchForEveryWaiter) {
    FakeClock clock;
    int stopped = 0;
    Promise<int> never;
    FnFuture<int> f([&](AbortSwitch abort) -> QCoro::Task<int> {
        // The handle has to stay in the coroutine frame while the work waits, because dropping it
        // removes the hook.
        CancelHandle hook = abort.onTrip([&] {
            // Releases the body from its wait. The 0 is never returned, because throwIfTripped
            // then raises the reason of the trip.
            never.complete(0);
            ++stopped;
        });
        co_await never.future();
        abort.throwIfTripped();
        co_return 1;
    });
    auto limited = SharedFuture<int>::start(f.timeout(6s, clock));
    // This waiter sets no limit of its own, yet it gets the TimeoutException too, because the
    // shared work itself has ended with it.
    auto other = f.future();
    clock.advance(6s);
    EXPECT_EQ(stopped, 1);
    EXPECT_THROW(limited.result(), TimeoutException);
    EXPECT_THROW(other.result(), TimeoutException);
}

TEST(AbortSwitch, HooksRunOnceAndTheFirstReasonStands) {
    AbortSwitch abort;
    int first = 0, second = 0;
    CancelHandle a = abort.onTrip([&] { ++first; });
    {
        // The handle dies with the block and takes its hook along, so the trip below leaves second
        // at 0.
        CancelHandle dropped = abort.onTrip([&] { ++second; });
    }
    abort.trip(std::make_exception_ptr(std::runtime_error("one")));
    // A second trip neither runs the hooks again nor replaces the reason: first stays at 1 and the
    // runtime_error is what gets thrown.
    abort.trip(std::make_exception_ptr(std::logic_error("two")));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_THROW(abort.throwIfTripped(), std::runtime_error);
    // Asked after the trip, a hook runs at once.
    CancelHandle late = abort.onTrip([&] { ++second; });
    EXPECT_EQ(second, 1);
}

TEST(Timeout, ResultInTimeStopsTheTimer) {
    FakeClock clock;
    Gate gate;
    auto limited = SharedFuture<int>::start(gate.lazy().timeout(6s, clock));
    gate.promise.complete(9);
    ASSERT_TRUE(limited.isReady());
    EXPECT_EQ(limited.result(), 9);
    // A timer left behind by the finished wait would still be counted here.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(Timeout, ErrorInTimeIsTheWorksError) {
    FakeClock clock;
    Gate gate;
    auto limited = SharedFuture<int>::start(gate.lazy().timeout(6s, clock));
    gate.promise.fail(std::invalid_argument("bad"));
    EXPECT_THROW(limited.result(), std::invalid_argument);
}

TEST(SingleFlight, SecondCallerJoinsTheRunInFlightThenANewRunStarts) {
    SingleFlight<int> flight;
    int runs = 0;
    Promise<int> gate;
    auto start = [&]() -> QCoro::Task<int> {
        ++runs;
        co_return co_await gate.future();
    };
    auto a = flight.run(start);
    auto b = flight.run(start);
    EXPECT_EQ(runs, 1);
    // Both callers hold the same future, not two futures with equal values.
    EXPECT_TRUE(a.sameAs(b));
    EXPECT_TRUE(flight.inFlight());
    gate.complete(1);
    EXPECT_EQ(b.result(), 1);
    EXPECT_FALSE(flight.inFlight());

    // start reads gate by reference, so the next run waits on this new promise and not on the one
    // already completed with 1.
    gate = Promise<int>();
    auto c = flight.run(start);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(c.sameAs(a));
    gate.complete(2);
    EXPECT_EQ(c.result(), 2);
}

TEST(SingleFlight, ARunThatFinishesAtOnceIsNotKept) {
    SingleFlight<int> flight;
    int runs = 0;
    // Has nothing to wait for, so the run is over before run() returns. If it were still kept as
    // in flight, the second call would get 1 again instead of 2.
    auto start = [&]() -> QCoro::Task<int> { co_return ++runs; };
    EXPECT_EQ(flight.run(start).result(), 1);
    EXPECT_EQ(flight.run(start).result(), 2);
}
