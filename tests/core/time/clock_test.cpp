/*
 * Pins down when timers fire, when sleeps resume and which clock the application sees. FakeClock
 * moves when a test calls advance(), so firing order and the time seen by each callback can be
 * checked exactly. A timer lasts no longer than its handle, so the tests keep handles in locals.
 * SystemClock instead needs a running event loop.
 */
#include "core/async/shared_future.h"
#include "core/time/clock.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace verallo;
using namespace std::chrono_literals;

TEST(FakeClock, FiresTimersInDueOrderWithNowAtTheirDueTime) {
    FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    const qint64 start = clock.nowMs();
    std::vector<std::pair<int, qint64>> fired;
    auto late = clock.singleShot(300ms, [&] { fired.push_back({3, clock.nowMs() - start}); });
    auto early = clock.singleShot(100ms, [&] { fired.push_back({1, clock.nowMs() - start}); });
    auto tie = clock.singleShot(300ms, [&] { fired.push_back({4, clock.nowMs() - start}); });
    auto every = clock.periodic(200ms, [&] { fired.push_back({2, clock.nowMs() - start}); });

    // The tie at 300 ms fires in the order the timers were started, 3 before 4. The periodic timer
    // runs at 200 and 400 and is next due at 600, which leaves 600 - 450 = 150.
    clock.advance(450ms);
    const std::vector<std::pair<int, qint64>> expected{{1, 100}, {2, 200}, {3, 300}, {4, 300}, {2, 400}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs() - start, 450);
    EXPECT_EQ(clock.pendingTimers(), 1); // the periodic one
    EXPECT_EQ(clock.msUntilNextTimer(), 150);
}

TEST(FakeClock, CancelledAndDestroyedTimersNeverFire) {
    FakeClock clock;
    int count = 0;
    auto a = clock.singleShot(10ms, [&] { ++count; });
    a.cancel();
    {
        // The handle leaves scope before the clock moves, which cancels its timer.
        auto b = clock.singleShot(10ms, [&] { ++count; });
    }
    CancelHandle self;
    self = clock.periodic(10ms, [&] {
        ++count;
        self.cancel(); // a periodic timer may stop itself from its own callback
    });
    clock.advance(100ms);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, TimersStartedByCallbacksFireInTheSameAdvanceWhenDue) {
    FakeClock clock;
    std::vector<int> order;
    // Declared outside the callback, since a handle local to it would cancel the second timer on
    // return.
    CancelHandle second;
    auto first = clock.singleShot(10ms, [&] {
        order.push_back(1);
        second = clock.singleShot(10ms, [&] { order.push_back(2); });
    });
    clock.advance(25ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(FakeClock, SleepResumesTheCoroutineWhenTimeAdvances) {
    FakeClock clock;
    // The clock is a parameter, not a capture: the lambda is a temporary and is gone while the
    // coroutine sleeps.
    auto slept = SharedFuture<void>::start([](Clock& c) -> QCoro::Task<> { co_await c.sleep(3s); }(clock));
    EXPECT_FALSE(slept.isReady());
    clock.advance(2999ms);
    EXPECT_FALSE(slept.isReady());
    clock.advance(1ms);
    EXPECT_TRUE(slept.isReady());
}

TEST(SystemClock, SingleShotFiresOnTheEventLoop) {
    SystemClock clock;
    bool fired = false;
    auto timer = clock.singleShot(1ms, [&] { fired = true; });
    EXPECT_TRUE(test::runUntil([&] { return fired; }));
}

TEST(ScopedClock, InstallsAndRestoresTheApplicationClock) {
    Clock* before = &appClock();
    {
        FakeClock fake;
        ScopedClock scope(fake);
        EXPECT_EQ(&appClock(), &fake);
    }
    EXPECT_EQ(&appClock(), before);
}
