/*
 * Flips the shared offline flag and checks that a band already placed in a layout follows it both
 * ways.
 */
#include "app/ui/no_internet_band.h"

#include "core/sync/sync_service.h"
#include "support/event_loop.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

TEST(NoInternetBand, ShownOnlyWhileOffline) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* band = new NoInternetBand;
    layout->addWidget(band);
    layout->addStretch(1);
    page.resize(400, 300);
    page.show();
    syncOffline().set(false);
    EXPECT_FALSE(band->isVisible());
    syncOffline().set(true);
    EXPECT_TRUE(band->isVisible());
    // Visibility changes at once, but the height may need some event loop passes, so it is
    // awaited.
    EXPECT_TRUE(runUntil([&] { return band->height() > 0; }));
    syncOffline().set(false);
    EXPECT_FALSE(band->isVisible());
}
