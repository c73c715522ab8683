/*
 * Runs the application's root widget over a test backend, a real database file and a fake clock. A
 * test can prepare a session or stored values, then calls start(), and from there moves the clock,
 * the window or the application state and lets settle() carry the effects through. Most effects
 * come out through the provider container: the router's location, the cart or a count of reads.
 * Sync calls are caught by hooks that note them in two lists.
 */
#include "app/root/verallo_app.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/text_block.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/account/platform_admin.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/features.h"
#include "features/payments/data/payments_providers.h"
#include "features/sales/data/sales_providers.h"
#include "support/event_loop.h"
#include "support/first_run_done.h"
#include "support/settle.h"
#include "support/test_client.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Answers at the next turn of the event loop, as a read from the server would: the membership loads first.
QCoro::Task<std::optional<Membership>> answerSoon(std::optional<Membership> membership) {
    // The timer holds a copy of the promise and completes it on a later turn, so whoever reads the
    // membership passes through its loading state first.
    Promise<std::optional<Membership>> answer;
    QTimer::singleShot(0, [answer, membership]() mutable { answer.complete(membership); });
    co_return co_await answer.future();
}

// Both users get this same membership, so a difference seen between them comes from the user and
// not from the business.
const Membership kShop(QStringLiteral("America/Havana"), QStringLiteral("b-1"), QStringLiteral("Bodega"),
                       QStringLiteral("seller"));

// The real session, database and cart over a test backend; the membership answers at once, the payment
// configuration counts its reads.
class VeralloAppTest : public ::testing::Test {
protected:
    static inline const QString kAna = QStringLiteral("ana@example.com");
    static inline const QString kBeto = QStringLiteral("beto@example.com");
    static inline const QString kPassword = QStringLiteral("correct horse");

    VeralloAppTest() {
        registerFeatures();
        // The ids come from the backend, so the users are added before their first run can be
        // marked as done.
        anaId = net.backend.addUser(kAna, kPassword);
        betoId = net.backend.addUser(kBeto, kPassword);
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("verallo.sqlite")));
        // The first run counts as done so that no first-run page or tour covers what the tests look at.
        markFirstRunDone(*database, anaId);
        markFirstRunDone(*database, betoId);
    }
    ~VeralloAppTest() override {
        // The screens' requests get their answers (Inicio reads its figures as soon as it shows; one the
        // program keeps open never ends), then what they started on the database finishes: its worker
        // answers in order.
        test::settle(*database, {.network = net.client.get(),
                                 .container = container.get(),
                                 .rounds = 4,
                                 .networkLimit = std::chrono::milliseconds(500),
                                 .requestsMayStayOpen = true});
        // The app holds a reference to the container, so it goes first. Deletions it left for
        // later are then delivered while the database is still there.
        app.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The text scales outlive the app, so they are put back for the tests that follow.
        VeralloApp::setPlatformTextScaleForTesting(std::nullopt);
        setTextScale(1.0);
    }

    // Called by the tests and not by the constructor, so that a session, a setting or a cart can
    // be in place before the launch.
    void start() {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(net.client.get()),
            databaseProvider.overrideWithValue(database),
            membershipProvider.overrideWith([](Ref& ref) {
                // Watching the user id makes the membership load again when someone signs in or
                // out; with nobody signed in it is empty.
                const auto userId = ref.watch(currentUserIdProvider);
                return answerSoon(userId ? std::optional<Membership>(kShop) : std::nullopt);
            }),
            paymentConfigProvider.overrideWith([this](Ref&) {
                // Counting the reads shows when the live figures were refreshed.
                ++configReads;
                return detail::readyTask(PaymentConfig{});
            }),
        });
        app = std::make_unique<VeralloApp>(
            *container, SyncHooks{[this](const QString& id) { syncStarts << id; },
                                  [this](const QString& id, bool force) {
                                      // The flag is written as a number, so "b-1:1" is a forced
                                      // pass for the business b-1.
                                      syncRuns << QStringLiteral("%1:%2").arg(id).arg(force);
                                  }});
        app->setApplicationState(Qt::ApplicationActive);
        settle();
    }

    // One change leads to the next: an answer alters a provider, which may start another read.
    // Several rounds let such a chain run out. The container may still be missing, because
    // signIn() can come before start().
    void settle() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            if (container)
                container->flush();
        }
    }
    void signIn(const QString& email) {
        await(net.client->auth().signInWithPassword(email, kPassword));
        settle();
    }
    void signOut() {
        await(net.client->auth().signOut());
        settle();
    }
    QString location() { return container->read(routerProvider)->currentLocation(); }

    // The clock comes before the members that use it, so it is built before them and outlives
    // them.
    FakeClock clock;
    ScopedClock scopedClock{clock};
    TestClient net{&clock};
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    QString anaId, betoId;
    int configReads = 0;
    QStringList syncStarts;
    QStringList syncRuns;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<VeralloApp> app;
};

TEST_F(VeralloAppTest, LiveFiguresRefreshEvery180SecondsOnlyWhileActiveAndAtOnceOnReturn) {
    start();
    container->read(paymentConfigProvider);
    // Taken as the base because starting up has already read the configuration; the checks below
    // count from here.
    const int first = configReads;
    clock.advance(std::chrono::seconds(179));
    settle();
    EXPECT_EQ(configReads, first);
    // 179 + 1 completes the 180 seconds, so exactly one more read is expected.
    clock.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(configReads, first + 1);

    app->setApplicationState(Qt::ApplicationInactive);
    // Two whole periods pass while the program is inactive, and neither may cause a read.
    clock.advance(std::chrono::seconds(360));
    settle();
    EXPECT_EQ(configReads, first + 1);

    // Coming back reads once, not once for each period missed.
    app->setApplicationState(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(configReads, first + 2);
}

TEST_F(VeralloAppTest, ARestoredSessionWaitsOnTheLoadingPageThenOpensTheShell) {
    // Signing in before the start leaves a session on the client for the app to find.
    signIn(kAna);
    start();
    EXPECT_TRUE(runUntil([&] {
        settle();
        return location() == QStringLiteral("/inicio");
    }));
}

TEST_F(VeralloAppTest, ASessionNotToBeRememberedIsForgottenBeforeAnyScreenOfIt) {
    signIn(kAna);
    await(database->setValue(QStringLiteral("remember_session"), QStringLiteral("0")));
    start();
    QStringList seen;
    // The final location would not tell whether the shell had been passed on the way, so the
    // places visited are noted as well.
    QObject::connect(container->read(routerProvider), &Router::locationChanged,
                     [&seen](const QString& at) { seen << at; });
    EXPECT_TRUE(runUntil([&] {
        settle();
        return location() == QStringLiteral("/login");
    }));
    // Reaching the sign-in page is not enough: the client must have dropped the session too.
    EXPECT_FALSE(net.client->auth().currentSession().has_value());
    EXPECT_FALSE(seen.contains(QStringLiteral("/inicio")));
}

TEST_F(VeralloAppTest, SigningOutClearsTheCachesAndThePendingInvitation) {
    start();
    signIn(kAna);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return location() == QStringLiteral("/inicio");
    }));
    await(database->setValue(QStringLiteral("cache:products:b-1"), QStringLiteral("{}")));
    await(database->setValue(QStringLiteral("pending_invite"), QStringLiteral("ABC")));
    signOut();
    EXPECT_TRUE(runUntil([&] {
        settle();
        // The two end differently: the invitation stays as an empty value, while the cache entry
        // is gone altogether.
        return await(database->getValue(QStringLiteral("pending_invite"))) == QString() &&
               !await(database->getValue(QStringLiteral("cache:products:b-1"))).has_value();
    }));
    EXPECT_EQ(location(), "/login");
}

TEST_F(VeralloAppTest, AnotherUserStartsWithAnEmptyCart) {
    // A cart stored for the first user, with one line, as an earlier run would have left it.
    const Json kept{{"u", sstr(anaId)},
                    {"d", nullptr},
                    {"lines", Json::array({Json{{"id", "p-1"},
                                                {"n", "Pan"},
                                                {"p", "50"},
                                                {"q", "2"},
                                                {"f", false},
                                                {"d", nullptr},
                                                {"t", Json::array()}}})}};
    await(database->setValue(QStringLiteral("cart:v1"), qstr(kept.dump())));
    start();
    signIn(kAna);
    // Held to the end of the test, so the cart keeps a listener while the users change.
    ProviderSubscription watching = container->listen(cartProvider, [](const Cart&) {});
    EXPECT_TRUE(runUntil([&] {
        settle();
        return container->read(cartProvider).lines().size() == 1;
    }));

    signOut();
    signIn(kBeto);
    settle();
    // The business is the same for both users, so it is the change of user that must empty the
    // cart.
    EXPECT_TRUE(container->read(cartProvider).isEmpty());
}

TEST_F(VeralloAppTest, EachMembershipStartsSyncingAndAReturnRunsAForcedPass) {
    signIn(kAna);
    start();
    ASSERT_TRUE(runUntil([&] {
        settle();
        return location() == QStringLiteral("/inicio");
    }));
    EXPECT_EQ(syncStarts, QStringList{"b-1"});
    container->invalidate(membershipProvider);
    settle();
    // The reload starts it again (the service treats a second start of its business as one more pass).
    EXPECT_GT(syncStarts.size(), 1);
    // Filtering by the business leaves the list as long as it was, so no start was for another
    // one.
    EXPECT_EQ(syncStarts.filter(QStringLiteral("b-1")).size(), syncStarts.size());

    app->setApplicationState(Qt::ApplicationInactive);
    // Still empty, so neither the launch nor going inactive counts as a return; the next line is
    // the first one.
    EXPECT_TRUE(syncRuns.isEmpty());
    app->setApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(syncRuns, QStringList{"b-1:1"});
}

TEST_F(VeralloAppTest, QtsOwnTextsAreSpanish) {
    start();
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    // These contexts belong to Qt's own dialogs and text fields, so the words come from Qt's
    // translations and not from the program's texts.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Deshacer"));
}

TEST_F(VeralloAppTest, TheTextScaleReachesTheKitsFontsAndButtons) {
    // Set before the start, so that the app begins with it.
    VeralloApp::setPlatformTextScaleForTesting(1.2);
    start();
    app->resize(1280, 800);
    settle();
    // Built before the reading aid changes, as the screens on show are.
    TextBlock title(QStringLiteral("Resumen"), appTextTheme().titleLarge);
    std::unique_ptr<QLabel> line(plainLabel(QStringLiteral("Ventas de hoy"), appTextTheme().bodyMedium));
    KeyButton button({.label = QStringLiteral("Entrar"), .onPressed = [] {}});
    // Measured before the reading aid changes, to be compared with the width afterwards.
    const int buttonWidth = button.sizeHint().width();

    await(container->notifier(accessibilityProvider).setScale(1.3));
    settle();
    // The platform's scale, the reading aid and the factor of a 1280 pixel window multiply to
    // 1.794. A title of 20 pixels becomes 35.88, rounded to 36, and body text of 15 becomes 26.91,
    // rounded to 27.
    const double scale = 1.2 * 1.3 * 1.15;
    EXPECT_NEAR(app->textScale(), scale, 1e-9);
    EXPECT_EQ(title.style().font.pixelSize(), qRound(20 * scale));
    EXPECT_EQ(line->font().pixelSize(), qRound(15 * scale));
    EXPECT_EQ(QApplication::font().pixelSize(), qRound(15 * scale)) << "widgets on the default font";
    EXPECT_GE(button.sizeHint().width(), buttonWidth + 10) << "the button's text grew with the rest";
}

struct WidthCase {
    int width;
    double factor;
};

// Needs no app: the factor follows from the width alone.
class WidthFactor : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthFactor, GrowsTheTextOnWideWindows) {
    EXPECT_DOUBLE_EQ(VeralloApp::widthFactor(GetParam().width), GetParam().factor);
}

// The widths lie on both sides of the two steps: 759 still gives 1.0 and 760 gives 1.15; 1499
// still gives 1.15 and 1500 gives 1.3.
INSTANTIATE_TEST_SUITE_P(Widths, WidthFactor,
                         ::testing::Values(WidthCase{700, 1.0}, WidthCase{759, 1.0}, WidthCase{760, 1.15},
                                           WidthCase{800, 1.15}, WidthCase{1499, 1.15}, WidthCase{1500, 1.3},
                                           WidthCase{1600, 1.3}));

TEST_F(VeralloAppTest, WideWindowsShowThePagesInACentredColumn) {
    start();
    app->show();
    app->resize(3000, 900);
    settle();
    // The column stops at 2400 pixels and the rest is shared: (3000 - 2400) / 2 = 300 on the left.
    EXPECT_EQ(app->column()->geometry(), QRect(300, 0, 2400, 900));
    // No platform scale or reading aid is set here, so the width factor stands alone.
    EXPECT_DOUBLE_EQ(app->textScale(), 1.3);
    app->resize(2400, 900);
    settle();
    // At exactly 2400 the column fills the window and starts at its left edge.
    EXPECT_EQ(app->column()->geometry(), QRect(0, 0, 2400, 900));
    // Shrinking must bring the factor down again, so the scale follows the window in both
    // directions.
    app->resize(800, 600);
    settle();
    EXPECT_DOUBLE_EQ(app->textScale(), 1.15);
}

} // namespace
