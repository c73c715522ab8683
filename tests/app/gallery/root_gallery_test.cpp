#include "gallery_support.h"

#include "app/root/verallo_app.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/account/platform_admin.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/features.h"
#include "features/payments/data/payments_providers.h"
#include "features/sales/data/sales_providers.h"
#include "support/backend/demo_shop.h"
#include "support/event_loop.h"
#include "support/first_run_done.h"
#include "support/settle.h"
#include "support/test_client.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class RootGallery : public ::testing::TestWithParam<bool> {
protected:
    ~RootGallery() override {
        VeralloApp::setPlatformDarkForTesting(std::nullopt);
        applyTheme(buildTheme(Brightness::Light, false));
    }

    RootGallery() { registerFeatures(); }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

// The program as it starts with a saved session against the test backend: the loading page first, then the
// shell.
TEST_P(RootGallery, LoadingPageThenShell) {
    ASSERT_TRUE(QDir().mkpath(dir));
    const bool dark = GetParam();
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    VeralloApp::setPlatformDarkForTesting(dark);

    TestClient net;
    const DemoShop shop =
        seedDemoShop(net.backend, QStringLiteral("ana@example.com"), QStringLiteral("pw-123456"));
    await(net.client->auth().signInWithPassword(shop.email, shop.password));

    QTemporaryDir folder;
    auto database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    markFirstRunDone(*database, shop.userId);
    {
        ProviderContainer container({backendProvider.overrideWithValue(net.client.get()),
                                     databaseProvider.overrideWithValue(database)});
        // Syncing is not what these pictures show.
        auto app = std::make_unique<VeralloApp>(
            container, SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
        app->resize(1280, 800);
        app->show();
        EXPECT_EQ(container.read(routerProvider)->currentLocation(), QStringLiteral("/cargando"));
        EXPECT_TRUE(renderAt(app.get()).save(QStringLiteral("%1/root-loading-%2.png").arg(dir, theme)));

        ASSERT_TRUE(runUntil([&] {
            container.flush();
            return container.read(routerProvider)->currentLocation() == QStringLiteral("/inicio");
        }));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(renderAt(app.get()).save(QStringLiteral("%1/root-shell-%2.png").arg(dir, theme)));
        // The first page every user sees, side bar and all, keeps its figures whole at the largest text.
        if (!dark)
            expectNoAmountCut(app.get(), QStringLiteral("%1/root-shell").arg(dir), QStringLiteral("home"), nullptr,
                              true);
        // The live figures the root started must have their answers before the backend goes away, or their
        // requests would still be waiting when the process ends.
        auto payments = container.readFuture(paymentConfigProvider);
        auto rate = container.readFuture(currentRateProvider);
        ASSERT_TRUE(runUntil([&] { return payments.isReady() && rate.isReady(); }));
        settle(*database, {.rounds = 4});
        app.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Themes, RootGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
