#pragma once

#include "core/state/state.h"
#include "support/backend/demo_shop.h"
#include "support/test_client.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class QWidget;

namespace verallo {
class AppDatabase;
class SyncService;
} // namespace verallo

namespace verallo::test {

// The demo shop on a test backend with its outbox and product procedures, a local database, a sync service
// and a provider container over them, the shop's admin signed in and the light theme in force: for the
// galleries of screens that read the shop.
class DemoShopGallery : public ::testing::Test {
protected:
    static inline const QString kPassword = QStringLiteral("pw-123456");

    void SetUp() override;
    void TearDown() override;

    // What a gallery adds to the backend before anybody signs in.
    virtual void seed() {}
    // What a gallery adds to the container's overrides.
    virtual std::vector<Override> moreOverrides() { return {}; }

    void signIn(const QString& email);

    // Lets the container bring the screens up to date and the events they post run.
    void settle();
    // Shows `screen` at `size` over the page background and shoots it light, then dark after a switch, to
    // `<name>-light.png` and `<name>-dark.png` in the gallery; `within`: only its texts are checked (a sheet
    // over the screen).
    void shoot(const QString& name, QWidget* screen, QSize size, QWidget* within = nullptr);

    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    QTemporaryDir folder;
    TestClient net;
    DemoShop shop;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    std::unique_ptr<ProviderContainer> container;
};

} // namespace verallo::test
