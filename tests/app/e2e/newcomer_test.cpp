#include "app/app_keys.h"
#include "app/ui/text_block.h"
#include "app_road.h"
#include "core/database/key_value_keys.h"
#include "features/catalog/ui/location_picker.h"
#include "features/onboarding/data/business_setup.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "support/backend/account_procedures.h"
#include "support/backend/onboarding_procedures.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// A newcomer's first run and the runs after it, through the real screens, router, session and database
// over the test backend.
class NewcomerRoad : public AppRoad {
protected:
    static inline const QString kEmail = QStringLiteral("nueva@example.com");
    static inline const QString kPassword = QStringLiteral("clave segura 1");
    static inline const QString kShopName = QStringLiteral("Bodega La Esquina");
    static inline const QString kProvince = QStringLiteral("La Habana");
    static inline const QString kMunicipality = QStringLiteral("Playa");

    NewcomerRoad() {
        installAccountProcedures(net.backend);
        installOnboardingProcedures(net.backend);
    }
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
