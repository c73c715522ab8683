#pragma once

#include "app/theme/theme.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/reduced_motion.h"
#include "core/database/app_database.h"
#include "support/event_loop.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace verallo::test {

// A gallery of shots taken with `Shot`, over a local database of its own in a temporary folder, without
// motion, with every filter panel closed and the light theme at the start and again at the end.
template <typename Shot> class LocalShopGallery : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        applyTheme(buildTheme(Brightness::Light, false));
        FilterDrawer::resetMemoryForTesting();
        ASSERT_TRUE(QDir().mkpath(dir));
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    }
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        await(database->close());
    }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database;
};

} // namespace verallo::test
