/*
 * Sets up, signs in to, shoots and takes down the demo shop that galleries share. SetUp() fills
 * the test backend first, then puts the database, the sync service and the container over it, and
 * signs in last; TearDown() removes these three in the opposite order.
 */
#include "demo_shop_gallery.h"

#include "gallery_support.h"

#include "app/theme/theme.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace verallo::test {

void DemoShopGallery::SetUp() {
    ASSERT_TRUE(QDir().mkpath(dir));
    applyTheme(buildTheme(Brightness::Light, false));
    shop = seedDemoShop(net.backend, QStringLiteral("ana@example.com"), kPassword);
    installOutboxProcedures(net.backend);
    installProductProcedures(net.backend);
    seed();
    database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    sync = std::make_shared<SyncService>(*database, *net.client, std::make_shared<LifecycleSource>());
    std::vector<Override> overrides{backendProvider.overrideWithValue(net.client.get()),
                                    databaseProvider.overrideWithValue(database),
                                    syncServiceProvider.overrideWithValue(sync)};
    for (Override& extra : moreOverrides())
        overrides.push_back(std::move(extra));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    signIn(shop.email);
}

void DemoShopGallery::TearDown() {
    applyTheme(buildTheme(Brightness::Light, false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A sync still under way is waited out before anything is disposed of. The database closes
    // last, because the service was built over it.
    runUntil([this] { return !sync->isRunning(); });
    container->dispose();
    container.reset();
    sync->dispose();
    sync.reset();
    await(database->close());
}

void DemoShopGallery::signIn(const QString& email) {
    await(net.client->auth().signInWithPassword(email, kPassword));
    // The flush lets the container take in the new session before the membership is asked for.
    container->flush();
    await(container->readFuture(membershipProvider).task());
}

void DemoShopGallery::settle() {
    // Flushing may post events and events may change providers, so the two take turns. Ten rounds
    // is a fixed number, not a check that everything is quiet.
    for (int i = 0; i < 10; ++i) {
        container->flush();
        QCoreApplication::processEvents();
    }
}

void DemoShopGallery::shoot(const QString& name, QWidget* screen, QSize size, QWidget* within) {
    screen->setAutoFillBackground(true);
    screen->resize(size);
    screen->show();
    settle();
    shootLightAndDark(screen, dir + QLatin1Char('/') + name, name, within);
}

} // namespace verallo::test
