#include "core/sync/refresh_throttle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace verallo {
namespace {

TEST(RefreshThrottle, AtMostOneRefreshPerTwentySeconds) {
    FakeClock clock;
    ScopedClock scoped(clock);
    int refreshes = 0;
    RefreshThrottle throttle([&] { ++refreshes; });

    throttle.onEvent(); // the first event refreshes at once
    EXPECT_EQ(refreshes, 1);
    clock.advance(5s);
    throttle.onEvent(); // scheduled 15 s ahead
    throttle.onEvent();
    clock.advance(10s);
    throttle.onEvent(); // dropped: a refresh is pending
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(clock.msUntilNextTimer(), 5000);
    clock.advance(5s);
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(throttle.isPending());

    clock.advance(30s); // long after: at once again
    throttle.onEvent();
    EXPECT_EQ(refreshes, 3);
}

} // namespace
} // namespace verallo
