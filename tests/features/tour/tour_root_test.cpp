/*
 * Drives the whole app from the sign-in through the tutorial to the tour, with a real database and
 * router but a test backend, fixed membership and payment answers and a clock moved by hand.
 * Signing in changes the current user id, the membership follows it, and the router then leads to
 * the tutorial; skipping that leads home, where the tour's overlay opens. waitFor flushes the
 * container before each check, and runClock moves the clock as well, so whatever depends on a
 * pause needs runClock.
 */
#include "app/root/verallo_app.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/features.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/onboarding/ui/setup_flow.h"
#include "features/onboarding/ui/tutorial_screen.h"
#include "features/payments/data/payments_providers.h"
#include "features/tour/data/tour_steps.h"
#include "features/tour/ui/tour_overlay.h"
#include "support/event_loop.h"
#include "support/settle.h"
#include "support/test_client.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

const Membership kShop(QStringLiteral("America/Havana"), QStringLiteral("b-1"), QStringLiteral("Bodega"),
                       QStringLiteral("seller"));

// The real root over a test backend on the fake clock, for a user whose setup flow is done and who has
// never seen the tutorial nor the tour.
class TourRootTest : public ::testing::Test {
protected:
    TourRootTest() {
        registerFeatures();
        userId = net.backend.addUser(kEmail, kPassword);
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("verallo.sqlite")));
        // Written before anyone signs in, so that the first page after the sign-in is the tutorial
        // and not the setup flow.
        await(database->setValue(setupKey(userId), QStringLiteral("1")));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(net.client.get()),
            databaseProvider.overrideWithValue(database),
            membershipProvider.overrideWith([](Ref& ref) {
                // Watching the user id, and not just reading it, makes the membership be computed
                // again at the sign-in; with a plain read it would stay empty from the signed-out
                // start.
                const bool signedIn = ref.watch(currentUserIdProvider).has_value();
                return detail::readyTask(signedIn ? std::optional<Membership>(kShop) : std::nullopt);
            }),
            paymentConfigProvider.overrideWith([](Ref&) { return detail::readyTask(PaymentConfig{}); }),
            currentRateProvider.overrideWith([](Ref&) { return detail::readyTask(std::optional<ExchangeRate>()); }),
        });
        app = std::make_unique<VeralloApp>(*container, SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
        app->resize(1280, 800);
        app->show();
    }
    // Takes things down from the outside in: pending database and network work first, then a tour
    // still open, then the app, and after it the container it was built on. Deferred deletes are
    // delivered at the end, while the clock and the database members still exist.
    ~TourRootTest() override {
        test::settle(*database, {.network = net.client.get(), .rounds = 4});
        for (TourOverlay* overlay : app->findChildren<TourOverlay*>())
            delete overlay;
        app.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString location() { return container->read(routerProvider)->currentLocation(); }
    TourOverlay* overlay() const { return app->findChild<TourOverlay*>(); }
    bool waitFor(const std::function<bool()>& done) {
        return runUntil([&] {
            container->flush();
            return done();
        });
    }
    // Moves the fake clock on a little at a time until `done`, or `limit` of clock time.
    bool runClock(std::chrono::milliseconds limit, const std::function<bool()>& done) {
        // With a limit of 4 s the checks fall at 0, 50 and so on up to 4000 ms, and a last one
        // follows the final advance, at 4050 ms.
        for (std::chrono::milliseconds passed{0}; passed <= limit; passed += 50ms) {
            container->flush();
            QCoreApplication::processEvents();
            test::settle(*database, {.container = container.get(), .rounds = 1});
            if (done())
                return true;
            clock.advance(50ms);
        }
        return done();
    }

    static inline const QString kEmail = QStringLiteral("ana@example.com");
    static inline const QString kPassword = QStringLiteral("clave segura");
    ScopedReduceMotion still{true};
    // Members are built in this order and destroyed in reverse: the clock comes before the scope
    // and the client that use it, and the container before the app that refers to it.
    FakeClock clock;
    ScopedClock scopedClock{clock};
    TestClient net{&clock};
    QTemporaryDir dir;
    QString userId;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<VeralloApp> app;
};

TEST_F(TourRootTest, ANewUserGetsTheTutorialOnceAndThenTheWholeTourOnTheHomeTab) {
    await(net.client->auth().signInWithPassword(kEmail, kPassword));
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/tutorial"); })) << location().toStdString();
    auto* tutorial = qobject_cast<TutorialScreen*>(container->read(routerProvider)->currentScreen());
    ASSERT_NE(tutorial, nullptr);
    // Nothing covers the tutorial while it is up.
    EXPECT_FALSE(runClock(10s, [&] { return overlay() != nullptr; }));
    QTest::mouseClick(tutorial->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/inicio"); })) << location().toStdString();
    // Four seconds of clock time are enough here, while the ten above brought no overlay: it was
    // the tutorial that held the tour back, not a slow start.
    ASSERT_TRUE(runClock(4s, [&] { return overlay() != nullptr; }));
    EXPECT_EQ(overlay()->steps().size(), 13);
    // The overlay is still open here, so these records come from the start of the tour and not
    // from its end; a user who leaves midway has them too.
    EXPECT_EQ(await(database->getValue(tourSeenKey(userId))), QStringLiteral("2300"));
    EXPECT_EQ(await(database->getValue(tourBuildKey(userId))), QStringLiteral("20261208"));
    EXPECT_EQ(await(database->getValue(tutorialKey(userId))), QStringLiteral("skipped"));
}

} // namespace
