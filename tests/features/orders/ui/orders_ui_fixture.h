/*
 * Extends the orders fixture for tests that show widgets: SetUp() puts a new container in place,
 * adds a membership, opens a window and ties it to that container, and TearDown() undoes this from
 * the window inwards.
 */
#pragma once

#include "../orders_fixture.h"

#include "app/messages/message_bar.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "support/recording_share_targets.h"
#include "support/settle.h"
#include "support/test_window.h"

#include <QTest>

namespace verallo::test {

// The orders fixture with a window to show screens and dialogs in, and the links opened recorded.
class OrdersUiTest : public OrdersTest, protected TestWindow {
protected:
    ScopedReduceMotion still{true};
    std::shared_ptr<RecordingShareTargets> shared = std::make_shared<RecordingShareTargets>();

    void SetUp() override {
        OrdersTest::SetUp();
        // Replaces the base fixture's container to add the recording share targets. It has to
        // happen before the window follows the container, or the window would hold on to the old
        // one.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync), textShareTargetsProvider.overrideWithValue(shared)});
        membership();
        openWindow({480, 1400});
        followContainer(container.get());
    }
    void TearDown() override {
        // The window goes first, while the container and the database its widgets rely on still
        // exist.
        closeWindow();
        settle(*db, {.network = client.get()});
        OrdersTest::TearDown();
    }
};

} // namespace verallo::test
