/*
 * Photographs the sign-in screen, the password recovery sheet and the Google terms dialog, in the
 * light and the dark theme. The screens talk to a local test backend through a real client, so
 * wrong passwords, dropped connections and recovery codes come from actual requests. Each step
 * waits until the screen is no longer busy before it is saved. A fake clock governs time, and the
 * database, backend and clock are shared by all shots of one test, so what a shot changes must be
 * undone or overwritten before the next.
 */
#include "gallery_support.h"

#include "app/app_keys.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/verallo_intro.h"
#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/auth/ui/google_sign_in.h"
#include "features/auth/ui/login_screen.h"
#include "features/auth/ui/recover_password_sheet.h"
#include "features/updates/ui/update_service.h"
#include "support/backend/account_procedures.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/test_backend.h"
#include "support/event_loop.h"
#include "support/fake_update_service.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace verallo;
using namespace verallo::test;

namespace {

// Finds nothing and drops what it is given, yet reports success, so the tests neither read nor
// change the key store of the machine they run on.
class NoKeystore : public KeystoreKv {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// The name becomes part of the image file name, and the test also compares it to pick the
// invitation and the Google option; renaming a shot can change what it shows.
struct Shot {
    QString name;
    // Brings the screen to the state to show.
    std::function<void(LoginScreen&)> prepare;
};

struct Size {
    QString name;
    QSize size;
};

class AuthGallery : public ::testing::TestWithParam<Brightness> {
protected:
    // Must stay the first member: scopedClock and backend are built from it, and members are
    // destroyed in reverse order, so it outlives both.
    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};
    QTemporaryDir folder;
    TestBackend backend{&clock};
    std::unique_ptr<BackendClient> client;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override {
        // Listening comes first because the client below is built with the backend's address. A
        // result of 0 means no port, and the test stops.
        ASSERT_NE(backend.listen(), 0);
        installAccountProcedures(backend);
        backend.addUser(QStringLiteral("ana@example.com"), QStringLiteral("clave segura"));
        backend.setTable(QStringLiteral("businesses"),
                         Json::array({Json{{"id", "b1"}, {"name", "Cafetería El Portal"}}}));
        // Expiry is counted from the backend's own clock, so the invitation stays valid for seven
        // fake days whatever the real date.
        addInvite(backend, QStringLiteral("b1"), QStringLiteral("PORTAL2026AB"),
                  backend.clock().now().addDays(7));
        const QString file = folder.filePath(QStringLiteral("session.json"));
        client = std::make_unique<BackendClient>(
            backend.url(),
            std::make_shared<SecureSessionStore>(std::make_shared<NoKeystore>(), [file] { return file; }));
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        // The container receives a bare pointer to the client and doesn't own it, which fixes the
        // order in TearDown.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWithValue(database),
        });
    }

    // The container goes first because it refers to the client and the database. The theme and the
    // played mark of the intro outlive the fixture, so both are put back for later tests.
    void TearDown() override {
        container.reset();
        client.reset();
        database.reset();
        applyTheme(buildTheme(Brightness::Light, false));
        resetIntroPlayedForTesting();
    }

    // An ASSERT here leaves only this function, and the calling test goes on to its next shot.
    void save(QWidget& widget, const QString& name) {
        QCoreApplication::processEvents();
        const QImage image = renderAt(&widget);
        const QString theme =
            GetParam() == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = QStringLiteral("%1/auth-%2-%3.png").arg(dir, name, theme);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        EXPECT_FALSE(isOneColour(image, 3)) << name.toStdString();
        // Runs for the light theme only. Chopping four characters removes ".png" from the path.
        if (GetParam() == Brightness::Light)
            expectNoAmountCut(&widget, path.chopped(4), name);
    }
};

void waitIdle(LoginScreen& screen) {
    ASSERT_TRUE(runUntil([&] { return !screen.isBusy(); }));
}

} // namespace

TEST_P(AuthGallery, EverySignInScreenStateWideAndNarrow) {
    applyTheme(buildTheme(GetParam(), false));
    const Shot shots[] = {
        {QStringLiteral("login-signin"), [](LoginScreen&) {}},
        {QStringLiteral("login-signup-error"),
         [](LoginScreen& s) {
             s.setSignUp(true);
             s.emailField()->setText(QStringLiteral("luis@example.com"));
             s.passwordField()->setText(QStringLiteral("1234"));
             s.submit();
         }},
        {QStringLiteral("login-help-card"),
         [](LoginScreen& s) {
             // The account exists with another password, so the backend refuses the sign-in.
             // Waiting lets that refusal arrive before the picture.
             s.emailField()->setText(QStringLiteral("ana@example.com"));
             s.passwordField()->setText(QStringLiteral("no es esta"));
             s.submit();
             waitIdle(s);
         }},
        {QStringLiteral("login-invitation"), [](LoginScreen&) {}},
        {QStringLiteral("login-message"),
         [this](LoginScreen& s) {
             // Email and password are right here, so the dropped connection is what makes the
             // sign-in fail. The fault is cleared afterwards because this step runs once per size
             // and the backend is shared.
             backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::dropped());
             s.emailField()->setText(QStringLiteral("ana@example.com"));
             s.passwordField()->setText(QStringLiteral("clave segura"));
             s.submit();
             waitIdle(s);
             backend.clearFaults();
         }},
        {QStringLiteral("login-up-to-date"),
         [this](LoginScreen& s) {
             FakeUpdateService feed;
             feed.publishedBuild = 20261208;
             feed.publishedVersion = QStringLiteral("0.26.0");
             // The fake feed lives only inside this function, so the check has to finish before it
             // returns.
             await(checkNow(&s, database.get()));
         }},
    };
    const Size sizes[] = {{QStringLiteral("wide"), QSize(1280, 800)},
                          {QStringLiteral("narrow"), QSize(420, 800)}};
    for (const auto& shot : shots) {
        const bool invited = shot.name == QStringLiteral("login-invitation");
        // Written before the screen is built, and for every shot, because the database is shared:
        // otherwise the invitation would still be stored for the two shots that follow it.
        await(database->setValue(kv::pendingInvite.name(),
                                 invited ? QStringLiteral("PORTAL2026AB") : QString()));
        for (const auto& size : sizes) {
            LoginScreenOptions options;
            options.googleAvailable = shot.name != QStringLiteral("login-signin");
            LoginScreen screen(*container, options);
            screen.resize(size.size);
            screen.show();
            ASSERT_TRUE(runUntil([&] { return screen.isOpened(); }));
            shot.prepare(screen);
            save(screen, shot.name + QLatin1Char('-') + size.name);
        }
    }
}

TEST_P(AuthGallery, TheRecoverySheetInItsThreeStepsAndTheGoogleTermsDialog) {
    applyTheme(buildTheme(GetParam(), false));
    const Size sizes[] = {{QStringLiteral("wide"), QSize(1280, 800)},
                          {QStringLiteral("narrow"), QSize(420, 800)}};
    for (const auto& size : sizes) {
        LoginScreen screen(*container, {});
        screen.resize(size.size);
        screen.show();
        ASSERT_TRUE(runUntil([&] { return screen.isOpened(); }));
        screen.emailField()->setText(QStringLiteral("ana@example.com"));
        screen.openRecover();
        RecoverPasswordSheet* sheet = screen.recoverSheet();
        ASSERT_NE(sheet, nullptr);
        save(screen, QStringLiteral("recover-ask-") + size.name);
        sheet->sendCode();
        ASSERT_TRUE(runUntil([&] { return !sheet->isBusy(); }));
        clock.advance(std::chrono::milliseconds(13000));
        sheet->codeField()->setText(QStringLiteral("12345"));
        sheet->reset();
        save(screen, QStringLiteral("recover-code-") + size.name);
        // The optional is read without a check, which relies on the code request above having
        // finished.
        sheet->codeField()->setText(*backend.recoveryCode(QStringLiteral("ana@example.com")));
        sheet->passwordField()->setText(QStringLiteral("nueva clave 8"));
        sheet->repeatField()->setText(QStringLiteral("nueva clave 8"));
        sheet->reset();
        ASSERT_TRUE(runUntil([&] { return !sheet->isBusy(); }));
        save(screen, QStringLiteral("recover-done-") + size.name);
        // With the 13 s above, the next size asks for a code for the same address 73 s later by
        // the fake clock.
        clock.advance(std::chrono::milliseconds(60000));
    }
    LoginScreen screen(*container, {});
    screen.resize(420, 800);
    screen.show();
    ASSERT_TRUE(runUntil([&] { return screen.isOpened(); }));
    bool answered = false;
    // The pointer and the flag are parameters, not captures: the lambda object dies at the end of
    // this statement, while the coroutine keeps its own copies of its parameters until the dialog
    // is answered.
    [](QWidget* context, bool& done) -> QCoro::Task<void> {
        co_await askGoogleTerms(context);
        done = true;
    }(&screen, answered);
    save(screen, QStringLiteral("google-terms-narrow"));
    if (auto* dialog = screen.findChild<SoftDialog*>())
        dialog->pop(false);
    // Also keeps the flag and the screen alive until the coroutine has finished with them.
    EXPECT_TRUE(runUntil([&] { return answered; }));
}

INSTANTIATE_TEST_SUITE_P(Themes, AuthGallery, ::testing::Values(Brightness::Light, Brightness::Dark),
                         [](const auto& info) { return info.param == Brightness::Dark ? "dark" : "light"; });
