#pragma once

#include "customers_fixture.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "support/recording_share_targets.h"
#include "support/settle.h"
#include "support/test_window.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace verallo::test {

// The customers fixture with a window to show screens and dialogs in, and the share targets recorded.
class CustomersUiTest : public CustomersTest, protected TestWindow {
protected:
    ScopedReduceMotion still{true};
    std::shared_ptr<RecordingShareTargets> shared = std::make_shared<RecordingShareTargets>();

    void SetUp() override {
        CustomersTest::SetUp();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync), textShareTargetsProvider.overrideWithValue(shared)});
        membership();
        openWindow({420, 900});
    }
    void TearDown() override {
        closeWindow();
        // Reads the screens started go on to the database with their answers: all of it lands first.
        settle(*db, {.network = client.get()});
        CustomersTest::TearDown();
    }

    bool barSays(const QString& text) {
        return settleUntil([&] { return bar() && bar()->text() == text; });
    }
};

} // namespace verallo::test
