#include "app/root/first_window_size.h"

#include <gtest/gtest.h>

using namespace verallo;

// On a 1366 × 768 laptop the design's 800 pixels of height, with the task bar and the title bar, would put
// the bottom of every page (the set-up's buttons, the message bars) off the screen.
TEST(FirstWindowSize, TheDesignsSizeWhereItFitsElseWhatTheScreenHoldsWithTheFrame) {
    struct Case {
        QRect available;
        QSize expected;
    };
    const Case cases[] = {
        {QRect(0, 0, 1920, 1040), QSize(1280, 800)},
        {QRect(0, 0, 1366, 728), QSize(1280, 680)},
        {QRect(0, 0, 1024, 600), QSize(1008, 552)},
        // A task bar on the left moves the area, not its size.
        {QRect(64, 0, 1302, 768), QSize(1280, 720)},
        // No screen known: the design's size.
        {QRect(), QSize(1280, 800)},
    };
    for (const Case& c : cases) {
        const QSize size = firstWindowSize(kDesignWindowSize, c.available);
        EXPECT_EQ(size, c.expected) << c.available.width() << "x" << c.available.height();
        if (c.available.isValid()) {
            EXPECT_LE(size.width() + kWindowFrameAllowance.width(), c.available.width());
            EXPECT_LE(size.height() + kWindowFrameAllowance.height(), c.available.height());
        }
    }
}
