/*
 * Checks that the reduced motion setting turns durations into zero, and that an absent setting
 * leaves them as given.
 */
#include "app/ui/reduced_motion.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace verallo;

TEST(ReducedMotion, ThePlatformWithoutTheSettingAllowsAnimations) {
    setReduceMotion(std::nullopt);
    EXPECT_FALSE(reduceMotion());
    EXPECT_EQ(motionDur(280), 280);
}

TEST(ReducedMotion, TheSettingMakesEveryDurationZeroAndIsAnnounced) {
    QSignalSpy spy(&MotionSettings::instance(), &MotionSettings::changed);
    {
        ScopedReduceMotion reduced(true);
        EXPECT_TRUE(reduceMotion());
        EXPECT_EQ(motionDur(280), 0);
        EXPECT_EQ(motionDur(0), 0);
    }
    EXPECT_FALSE(reduceMotion());
    EXPECT_EQ(motionDur(280), 280);
    // One signal comes from entering the scope and one from leaving it, each carrying the new
    // value.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_FALSE(spy[1][0].toBool());
}
