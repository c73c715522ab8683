#pragma once

#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/printing/data/printer_settings.h"
#include "features/printing/data/printers.h"
#include "printing_fakes.h"
#include "support/event_loop.h"
#include "support/settle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace verallo::test {

// A device with its own key-value store and fake printers behind every way of printing.
class PrintingTest : public ::testing::Test {
public:
    PrintingTest()
        : database(std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")))),
          container(std::make_unique<ProviderContainer>(overrides())) {}

    // With `fakeChannel` false the desktop's own channel of the built-in printer stays.
    ~PrintingTest() override {
        // Reads still on their way finish before the database closes: the settings take five in a row.
        settle(*database);
    }

    std::vector<Override> overrides(bool fakeChannel = true) {
        std::vector<Override> list{databaseProvider.overrideWithValue(database),
                                   printerLinkProvider.overrideWithValue(link),
                                   systemPrintDialogProvider.overrideWithValue(dialog),
                                   membershipProvider.overrideWithValue(membership)};
        if (fakeChannel)
            list.push_back(printerChannelProvider.overrideWithValue(channel));
        return list;
    }

    void store(const QString& key, const QString& value) { await(database->setValue(key, value)); }

    // Nobody signed in unless a test says otherwise.
    std::optional<Membership> membership;
    FakeClock clock;
    ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<FakePrinterLink> link = std::make_shared<FakePrinterLink>();
    std::shared_ptr<RecordingPrintDialog> dialog = std::make_shared<RecordingPrintDialog>();
    std::shared_ptr<RecordingPrinterChannel> channel = std::make_shared<RecordingPrinterChannel>();
    std::unique_ptr<ProviderContainer> container;
};

} // namespace verallo::test
