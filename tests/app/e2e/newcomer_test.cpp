#include "app/root/verallo_app.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/auth/auth_keys.h"
#include "features/auth/ui/login_screen.h"
#include "features/catalog/ui/location_picker.h"
#include "features/features.h"
#include "features/onboarding/data/business_setup.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "support/backend/account_procedures.h"
#include "support/backend/onboarding_procedures.h"
#include "support/business_time_guard.h"
#include "support/event_loop.h"
#include "support/fake_update_service.h"
#include "support/test_client.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// A newcomer's first run and the runs after it, through the real screens, router, session and database
// over the test backend. Only the sync service is left out: the road never needs it and it would talk to
// procedures this backend does not have.
class NewcomerRoad : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("nueva@example.com");
    static inline const QString kPassword = QStringLiteral("clave segura 1");
    static inline const QString kShopName = QStringLiteral("Bodega La Esquina");
    static inline const QString kProvince = QStringLiteral("La Habana");
    static inline const QString kMunicipality = QStringLiteral("Playa");

    NewcomerRoad() {
        registerFeatures();
        installAccountProcedures(net.backend);
        installOnboardingProcedures(net.backend);
    }
    ~NewcomerRoad() override { stop(); }

    // Builds the container and the root over `client`, the database file and what the session store holds.
    void start(BackendClient* client) {
        const QString path = dataDir.filePath(QStringLiteral("verallo.sqlite"));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
        });
        app = std::make_unique<VeralloApp>(*container,
                                           SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
        QObject::connect(container->read(routerProvider), &Router::locationChanged,
                         [this](const QString& at) { seen << at; });
        app->resize(1280, 800);
        app->show();
    }

    // What quitting the program does to it: the window and every value of the container go, and the
    // database lets go of its file.
    void stop() {
        if (!container)
            return;
        std::weak_ptr<AppDatabase> database;
        if (container->contains(databaseProvider))
            database = container->read(databaseProvider);
        app.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(runUntil([&] { return database.expired(); }));
    }

    bool waitFor(const std::function<bool()>& done) {
        return runUntil([&] {
            if (container)
                container->flush();
            return done();
        });
    }

    QString location() const { return container->read(routerProvider)->currentLocation(); }

    // The one screen of type T the user sees now; null when none is shown.
    template <typename T> T* shown() const {
        for (T* screen : app->findChildren<T*>())
            if (screen->isVisible())
                return screen;
        return nullptr;
    }

    static KeyButton* button(QWidget* screen, const QString& label) {
        for (KeyButton* each : screen->findChildren<KeyButton*>())
            if (each->spec().label == label && each->isVisible())
                return each;
        return nullptr;
    }

    static void click(KeyButton* target) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isEnabledButton()) << target->spec().label.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    static void tick(QCheckBox* box, bool on) {
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != on)
            QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->isChecked(), on) << box->text().toStdString();
    }

    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Opens one of the location picker's lists and chooses `text` in it with the keyboard.
    void pick(QWidget* picker, const char* list, const QString& text) {
        auto* box = picker->findChild<QComboBox*>(QString::fromLatin1(list));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(
            waitFor([&] { return box->isVisible() && box->isEnabled() && box->findText(text) >= 0; }));
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(box->findText(text), box->modelColumn()));
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_EQ(box->currentText(), text);
    }

    LoginScreen* openedLogin() {
        LoginScreen* login = nullptr;
        EXPECT_TRUE(waitFor([&] {
            login = location() == QStringLiteral("/login") ? shown<LoginScreen>() : nullptr;
            return login && login->isOpened();
        })) << location().toStdString();
        return login;
    }

    std::optional<QString> stored(const QString& key) {
        return await(container->read(databaseProvider)->getValue(key));
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};
    BusinessTimeGuard timeGuard;
    FakeUpdateService updates;
    TestClient net{&clock};
    QTemporaryDir dataDir;
    QStringList seen;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<VeralloApp> app;
};

TEST_F(NewcomerRoad, SignsUpCreatesAShopReachesTheShellAndIsForgottenWhenNotKept) {
    // 1. No session: the sign-in screen.
    start(net.client.get());
    LoginScreen* login = openedLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->isSignUp());

    // 2. Sign-up with the two boxes ticked.
    click(button(login, QStringLiteral("Crear una cuenta nueva")));
    ASSERT_TRUE(login->isSignUp());
    type(login->emailField(), kEmail);
    type(login->passwordField(), kPassword);
    tick(login->adultBox(), true);
    tick(login->termsBox(), true);
    click(button(login, QStringLiteral("Crear cuenta")));
    OnboardingScreen* welcome = nullptr;
    ASSERT_TRUE(waitFor([&] {
        welcome = location() == QStringLiteral("/bienvenida") ? shown<OnboardingScreen>() : nullptr;
        return welcome != nullptr;
    })) << location().toStdString();
    ASSERT_TRUE(net.client->auth().currentSession().has_value());
    EXPECT_EQ(net.client->auth().currentSession()->user.email, kEmail);
    EXPECT_EQ(welcome->emailText()->text(), QStringLiteral("Tu correo: ") + kEmail);

    // 3. A shop with its location; the new membership opens the shell.
    type(welcome->nameField(), kShopName);
    click(welcome->continueButton());
    ASSERT_EQ(welcome->step(), 1);
    pick(welcome->picker(), "province", kProvince);
    pick(welcome->picker(), "municipality", kMunicipality);
    click(welcome->createButton());
    ASSERT_TRUE(waitFor([&] { return seen.contains(QStringLiteral("/inicio")); }))
        << location().toStdString();
    const auto membership = container->read(membershipProvider).valueOrNull();
    ASSERT_TRUE(membership && *membership);
    EXPECT_EQ((*membership)->name(), kShopName);
    EXPECT_TRUE((*membership)->isAdmin());
    const auto& businesses = net.backend.table(QStringLiteral("businesses"));
    ASSERT_EQ(businesses.size(), 1u);
    EXPECT_EQ(qstr(businesses[0].value("province", "")), kProvince);
    EXPECT_EQ(qstr(businesses[0].value("municipality", "")), kMunicipality);
    // A shop made with its location is not sent to the screen that asks for one.
    EXPECT_FALSE(seen.contains(QStringLiteral("/ubicacion-obligatoria")));

    // 4. Signing out leads back to the sign-in screen, the e-mail remembered.
    await(signOutOf(net.client.get()));
    login = openedLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->isSignUp());
    EXPECT_EQ(login->emailField()->text(), kEmail);

    // 5. Signing in again without keeping the session.
    tick(login->rememberBox(), false);
    type(login->passwordField(), kPassword);
    seen.clear();
    click(button(login, QStringLiteral("Entrar")));
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/inicio"); })) << location().toStdString();
    EXPECT_EQ(stored(kv::rememberSession.name()), QStringLiteral("0"));

    // 6. The next start forgets the session before any of its screens shows.
    stop();
    net.client.reset();
    seen.clear();
    BackendClient restarted(net.backend.url(), net.store);
    await(restarted.auth().restore());
    ASSERT_TRUE(restarted.auth().currentSession().has_value()) << "the store no longer held the session";
    start(&restarted);
    login = openedLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(restarted.auth().currentSession().has_value());
    EXPECT_FALSE(seen.contains(QStringLiteral("/inicio")));
    EXPECT_TRUE(login->emailField()->text().isEmpty());
    stop();

    BackendClient again(net.backend.url(), net.store);
    await(again.auth().restore());
    EXPECT_FALSE(again.auth().currentSession().has_value());
}

} // namespace
