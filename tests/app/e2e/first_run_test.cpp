/*
 * Drives whole first runs through the real pages and then checks what each run left on the backend
 * and in the local store. One fixture fills the backend with a demo shop and the procedures, and
 * each test starts the app, signs in or up, and follows the pages in the order the router opens
 * them. Pages are waited for by route before their widgets are touched, because the app moves on
 * only as its events are processed. A failed ASSERT inside a helper ends that helper and not the
 * test, so page pointers are checked again where they are used.
 */
#include "app/shell/shell.h"
#include "app/shell/shell_nav.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app_road.h"
#include "core/database/key_value_keys.h"
#include "features/accessibility/data/accessibility.h"
#include "features/account/account_keys.h"
#include "features/catalog/ui/location_picker.h"
#include "features/more/ui/legal_screen.h"
#include "features/onboarding/data/business_setup.h"
#include "features/onboarding/ui/choice_tile.h"
#include "features/onboarding/ui/first_run_wizard_screen.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "features/onboarding/ui/setup_flow_screen.h"
#include "features/onboarding/ui/tutorial_screen.h"
#include "features/team/data/invite_codes.h"
#include "features/team/team_keys.h"
#include "features/team/ui/invite_sheet.h"
#include "features/team/ui/join_screen.h"
#include "features/team/ui/users_screen.h"
#include "support/backend/account_procedures.h"
#include "support/backend/demo_shop.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/setup_procedures.h"
#include "support/backend/team_procedures.h"
#include "support/qr_reader.h"

#include <QPushButton>
#include <QTabBar>

using namespace verallo;
using namespace verallo::test;

namespace {

// The first-run road of each kind of newcomer, from the sign-in screen to the shell, over a backend with
// every procedure the road calls.
class FirstRunRoad : public AppRoad {
protected:
    // One password serves the demo account and every account signed up here, which is why the
    // helpers that sign in take only an e-mail.
    static inline const QString kDemoEmail = QStringLiteral("demo@verallo.test");
    static inline const QString kPassword = QStringLiteral("clave segura 1");

    // The test framework builds a new fixture for each test, so no account, invitation or shop
    // made by one test is seen by another.
    FirstRunRoad() {
        shop = seedDemoShop(net.backend, kDemoEmail, kPassword);
        installOutboxProcedures(net.backend);
        installProductProcedures(net.backend);
        installAccountProcedures(net.backend);
        installOnboardingProcedures(net.backend);
        installSetupProcedures(net.backend);
        installTeamProcedures(net.backend);
    }

    // Returns right after the press, without waiting for the answer; the caller waits for
    // whichever page should follow. The form may be null when the sign-in screen never appeared,
    // so that is checked first.
    void signInOn(LoginScreen* login, const QString& email) {
        ASSERT_NE(login, nullptr);
        type(login->emailField(), email);
        type(login->passwordField(), kPassword);
        click(button(login, QStringLiteral("Entrar")));
    }

    // Works on a form in either mode: the switch to sign-up is pressed only when needed, since an
    // accepted invitation code has already turned the form over. Both boxes are ticked before the
    // form is sent.
    void signUpOn(LoginScreen* login, const QString& email) {
        ASSERT_NE(login, nullptr);
        if (!login->isSignUp())
            click(button(login, QStringLiteral("Crear una cuenta nueva")));
        ASSERT_TRUE(login->isSignUp());
        type(login->emailField(), email);
        type(login->passwordField(), kPassword);
        tick(login->adultBox(), true);
        tick(login->termsBox(), true);
        click(button(login, QStringLiteral("Crear cuenta")));
    }

    // The tutorial that opens once for a user new to this build, before the setup flow: left from its first
    // slide.
    void passTheTutorial() {
        // Waiting for the route also proves that the tutorial comes before the setup flow; a run
        // that went straight to the setup would fail here.
        auto* tutorial = reach<TutorialScreen>(QStringLiteral("/tutorial"));
        ASSERT_NE(tutorial, nullptr);
        click(tutorial->skipButton());
    }

    // Returns the page once its loader is gone. ASSERT cannot be used in a function that returns a
    // value, so a page that never came is reported by EXPECT and handed back as null, and the
    // caller must stop on it.
    SetupFlowScreen* openedSetup() {
        auto* setup = reach<SetupFlowScreen>(QStringLiteral("/configuracion-inicial"));
        EXPECT_TRUE(setup && waitFor([&] { return !setup->showsLoader(); }));
        return setup;
    }

    // Presses the main button and waits for the next page (or the end of the flow).
    void next(SetupFlowScreen* setup, const QString& label, const QString& title) {
        // The label tells whether the flow is on its last page: "Continuar" leads to another page
        // and "Terminar" ends it. An empty title means there is no next page to wait for, so the
        // function returns at once and the caller waits for what opens afterwards. Otherwise both
        // the new title and an idle flow are required before the next press.
        ASSERT_EQ(setup->mainButton()->spec().label, label);
        click(setup->mainButton());
        if (!title.isEmpty())
            ASSERT_TRUE(waitFor([&] { return setup->title() == title && !setup->flow().isBusy(); }))
                << setup->title().toStdString();
    }

    // Skips the owner's setup flow and first-run wizard on the way to the shell.
    void skipToShell() {
        SetupFlowScreen* setup = openedSetup();
        ASSERT_NE(setup, nullptr);
        // Each turn checks the page it is on before skipping it: at step 2 it expects "Paso 2 de
        // 5", skips, and waits for "Paso 3 de 5". The fifth skip leaves the flow, so no title is
        // awaited and the wait for the wizard's route takes over.
        for (int step = 1; step <= 5; ++step) {
            ASSERT_EQ(setup->title(), QStringLiteral("Paso %1 de 5").arg(step));
            click(setup->skipButton());
            if (step < 5)
                ASSERT_TRUE(
                    waitFor([&] { return setup->title() == QStringLiteral("Paso %1 de 5").arg(step + 1); }));
        }
        auto* wizard = reach<FirstRunWizardScreen>(QStringLiteral("/asistente-inicial"));
        ASSERT_NE(wizard, nullptr);
        click(wizard->skipButton());
        // Skipped, the wizard goes back to the page it was opened from.
        expectShellAt(QStringLiteral("/inicio"));
    }

    // The shell with its navigation at `at`, with no page above it.
    void expectShellAt(const QString& at) {
        // The location alone does not prove that the shell is in view. The side navigation must be
        // visible and the router's current screen must sit inside the shell, which a page opened
        // above it would not.
        ASSERT_TRUE(waitFor([&] { return location() == at; })) << location().toStdString();
        Shell* shell = shown<Shell>();
        ASSERT_NE(shell, nullptr) << "no navigation at " << at.toStdString();
        EXPECT_TRUE(shell->sideNav() && shell->sideNav()->isVisible());
        EXPECT_TRUE(shell->isAncestorOf(container->read(routerProvider)->currentScreen()));
    }

    // Quits, starts again with the same database and store, signs `email` in and expects the shell at once.
    void secondSignInGoesStraightToTheShell(const QString& email) {
        // The order matters: the sign-out runs while the app is still up, and the list of seen
        // pages is cleared only after the app has stopped, so nothing from the first run counts
        // against the second. The new client shares the backend and the store but no memory with
        // the old one, so whatever keeps the one-time pages closed must have been saved.
        await(signOutOf(net.client.get()));
        stop();
        seen.clear();
        BackendClient again(net.backend.url(), net.store);
        await(again.auth().restore());
        start(&again);
        signInOn(openedLogin(), email);
        expectShellAt(QStringLiteral("/inicio"));
        // A moment for anything the root would still open.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        container->flush();
        EXPECT_EQ(location(), QStringLiteral("/inicio"));
        // These pages are looked up among all those seen since the restart, so one that opened and
        // closed again before the shell settled would still be caught.
        for (const char* page :
             {"/tutorial", "/configuracion-inicial", "/asistente-inicial", "/ubicacion-obligatoria"})
            EXPECT_FALSE(seen.contains(QString::fromLatin1(page))) << page;
        // The app runs on a client that is local to this function, so it has to stop before that
        // client is destroyed on return.
        stop();
    }

    // The ids of the seeded owner and shop, which the tests use to find stored flags, add
    // invitations and check whose shop a seller joined.
    DemoShop shop;
};

} // namespace

// The longest road, with every stage answered instead of skipped. The answers given on the way are
// compared at the end with the shop's row, the user's metadata, the products and the stored flags,
// so changing a choice here means changing the matching check below.
TEST_F(FirstRunRoad, ANewAccountCreatesAShopAnswersTheSetupAndPreparesItsProducts) {
    const QString email = QStringLiteral("nueva@example.com");
    start(net.client.get());
    signUpOn(openedLogin(), email);

    auto* welcome = reach<OnboardingScreen>(QStringLiteral("/bienvenida"));
    ASSERT_NE(welcome, nullptr);
    type(welcome->nameField(), QStringLiteral("Bodega El Sol"));
    click(welcome->continueButton());
    pick(welcome->picker(), "province", QStringLiteral("La Habana"));
    pick(welcome->picker(), "municipality", QStringLiteral("Playa"));
    click(welcome->createButton());

    // The setup flow opens above the shell: five questions.
    passTheTutorial();
    SetupFlowScreen* setup = openedSetup();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->title(), QStringLiteral("Paso 1 de 5"));
    // Each page starts with its first answer under the keys, not "Saltar" above it.
    EXPECT_EQ(setup->window()->focusWidget(), setup->tile(SetupStep::Currencies, QStringLiteral("cup_cash")));
    // Only this tile is clicked, yet the shop ends up with cup_cash, cup_transfer and usd_cash:
    // the first two are chosen from the start, and a click adds to the choice instead of replacing
    // it.
    click(setup->tile(SetupStep::Currencies, QStringLiteral("usd_cash")));
    next(setup, QStringLiteral("Continuar"), QStringLiteral("Paso 2 de 5"));
    EXPECT_EQ(setup->window()->focusWidget(), setup->tile(SetupStep::Catalog, QStringLiteral("si")));
    click(setup->tile(SetupStep::Catalog, QStringLiteral("no")));
    next(setup, QStringLiteral("Continuar"), QStringLiteral("Paso 3 de 5"));
    // Nothing is clicked on the third page, so it has to accept "Continuar" with the answer it
    // opens with.
    next(setup, QStringLiteral("Continuar"), QStringLiteral("Paso 4 de 5"));
    click(setup->tile(SetupStep::Category, QStringLiteral("cafeteria")));
    next(setup, QStringLiteral("Continuar"), QStringLiteral("Paso 5 de 5"));

    // The birthday from the calendar, one notice switched off.
    click(setup->tile(SetupStep::Profile));
    SoftDialog* calendar = nullptr;
    // The dialog appears some time after the click, so the search is repeated until it finds one.
    // The pointer is assigned inside the condition and kept for the lines below.
    ASSERT_TRUE(waitFor([&] { return (calendar = app->findChild<SoftDialog*>()) != nullptr; }));
    auto* accept = calendar->findChild<QPushButton*>(QStringLiteral("accept"));
    ASSERT_NE(accept, nullptr);
    // The calendar is accepted without choosing a day, so the birthday is the date it opens on.
    // The tile shows only the day and month, while the saved value, checked further down, is the
    // full 2026-12-17.
    QTest::mouseClick(accept, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return setup->flow().birthday().has_value(); }));
    EXPECT_EQ(setup->tile(SetupStep::Profile)->label(), QStringLiteral("17 de diciembre"));
    tick(setup->pushSwitch(), false);
    next(setup, QStringLiteral("Terminar"), {});

    // The wizard for the administrator, whose products it creates.
    auto* wizard = reach<FirstRunWizardScreen>(QStringLiteral("/asistente-inicial"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->title(), QStringLiteral("Paso 1 de 3"));
    EXPECT_EQ(wizard->window()->focusWidget(), wizard->typeTile(0));
    // Choosing a type turns the page by itself, with no separate button, and the title is already
    // the second one when the click returns.
    click(wizard->typeTile(1));
    ASSERT_EQ(wizard->title(), QStringLiteral("Paso 2 de 3"));
    ASSERT_EQ(wizard->sampleBoxes().size(), 7);
    EXPECT_EQ(wizard->window()->focusWidget(), wizard->sampleBoxes()[0]);
    // Tab goes down the list as it stands, then to the button under it.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(wizard->window()->focusWidget(), Qt::Key_Tab);
    // Focus starts on the first box, so six presses reach the seventh box and the seventh press
    // leaves the list. A different number of samples needs the same number of presses.
    EXPECT_EQ(wizard->window()->focusWidget(), wizard->createButton());
    // Unticking one of the seven leaves six. The button carries that count in its label, so
    // looking it up as "Crear 6 productos" also checks that the label followed the box.
    tick(wizard->sampleBoxes()[6], false);
    click(button(wizard, QStringLiteral("Crear 6 productos")));
    ASSERT_TRUE(waitFor([&] { return wizard->wizard().page() == 2; }));
    EXPECT_EQ(wizard->practiceTitle()->text(), QStringLiteral("¡Listo! Tu negocio tiene 6 productos"));
    click(button(wizard, QStringLiteral("Ir al inicio")));
    expectShellAt(QStringLiteral("/inicio"));

    // What the road left on the server and the device.
    const Json& business = net.backend.table(QStringLiteral("businesses")).back();
    // The demo shop was seeded before the test began, so the shop created here is the last row.
    EXPECT_EQ(business["category"], "cafeteria");
    EXPECT_EQ(business["settings"]["payment_methods"], Json::array({"cup_cash", "cup_transfer", "usd_cash"}));
    const QString userId = *net.backend.userIdByEmail(email);
    // The answers are kept in two places: those about the shop in its business row, and the
    // birthday and notices in the metadata of the user.
    const Json metadata = net.backend.userJson(userId)["user_metadata"];
    EXPECT_EQ(metadata["birthday"], "2026-12-17");
    EXPECT_EQ(metadata["notify_push"], false);
    int created = 0;
    // Rows are counted by shop, so products of the demo shop would not add to the six. A row
    // without a shop id yields null, which matches no shop.
    for (const Json& product : net.backend.table(QStringLiteral("products")))
        created += product.value("business_id", Json()) == business["id"];
    EXPECT_EQ(created, 6);
    // Both flags are stored under the user's id, so finishing on this device says nothing about
    // another account that signs in on it.
    EXPECT_EQ(stored(kv::setup(userId).name()), QStringLiteral("done"));
    EXPECT_EQ(stored(firstRunKey(userId)), QStringLiteral("done"));

    secondSignInGoesStraightToTheShell(email);
}

// The owner who answers nothing. Skipping has to be remembered as firmly as finishing, or the
// second sign-in would open the same pages again.
TEST_F(FirstRunRoad, TheDemoAccountSkipsItsWayToTheShell) {
    start(net.client.get());
    signInOn(openedLogin(), kDemoEmail);
    passTheTutorial();
    skipToShell();
    EXPECT_FALSE(seen.contains(QStringLiteral("/ubicacion-obligatoria"))) << "the demo shop has its location";
    // Skipping leaves its own value, different from the "done" of a finished flow, while the
    // second sign-in treats both alike.
    EXPECT_EQ(stored(kv::setup(shop.userId).name()), QStringLiteral("skipped"));
    EXPECT_EQ(stored(firstRunKey(shop.userId)), QStringLiteral("skipped"));

    secondSignInGoesStraightToTheShell(kDemoEmail);
}

TEST_F(FirstRunRoad, ASellerJoiningByCodeAnswersOnlyTheProfile) {
    // The expiry is counted from the fixture's clock, which leaves the invitation seven days to
    // run.
    addInvite(net.backend, shop.businessId, QStringLiteral("ABCD-EFGH-2345"), clock.now().addDays(7));
    const QString email = QStringLiteral("luis@example.com");
    start(net.client.get());
    LoginScreen* login = openedLogin();
    ASSERT_NE(login, nullptr);
    click(button(login, QStringLiteral("Tengo un código de invitación")));
    SoftDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = app->findChild<SoftDialog*>()) != nullptr; }));
    // Typed in lower case although the invitation was stored in capitals, so the test also covers
    // the matching of the two spellings.
    type(dialog->findChild<QLineEdit*>(QStringLiteral("code")), QStringLiteral("abcd-efgh-2345"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("continue")), Qt::LeftButton);
    // Accepting the code turns the same form to sign-up, which is the sign that the dialog has
    // done its work; the helper then finds the mode already set.
    ASSERT_TRUE(waitFor([&] { return login->isSignUp(); }));
    signUpOn(login, email);

    passTheTutorial();
    SetupFlowScreen* setup = openedSetup();
    ASSERT_NE(setup, nullptr);
    // With the profile as the only question, the first page is also the last, so its button reads
    // "Terminar" at once.
    EXPECT_EQ(setup->title(), QStringLiteral("Paso 1 de 1"));
    next(setup, QStringLiteral("Terminar"), {});
    expectShellAt(QStringLiteral("/inicio"));
    EXPECT_FALSE(seen.contains(QStringLiteral("/asistente-inicial")));
    // Two layers are checked before use: whether the provider holds a value at all, and whether
    // that value holds a membership.
    const auto membership = container->read(membershipProvider).valueOrNull();
    ASSERT_TRUE(membership && *membership);
    EXPECT_FALSE((*membership)->isAdmin());
    EXPECT_EQ((*membership)->businessId(), shop.businessId);

    secondSignInGoesStraightToTheShell(email);
}

// Saves one changed notice in a first pass, then opens the flow a second time in the same run and
// checks that the profile page starts from the saved choice and not from its defaults.
TEST_F(FirstRunRoad, RunAgainTheSetupFlowStartsFromTheSavedProfile) {
    start(net.client.get());
    signInOn(openedLogin(), kDemoEmail);
    passTheTutorial();
    SetupFlowScreen* setup = openedSetup();
    ASSERT_NE(setup, nullptr);
    // Stops at four skips, unlike the helper that leaves the flow: the last turn waits for "Paso 5
    // de 5" and stays there, so the switches can be changed.
    for (int step = 1; step < 5; ++step) {
        click(setup->skipButton());
        ASSERT_TRUE(waitFor([&] { return setup->title() == QStringLiteral("Paso %1 de 5").arg(step + 1); }));
    }
    tick(setup->emailSwitch(), false);
    next(setup, QStringLiteral("Terminar"), {});
    auto* wizard = reach<FirstRunWizardScreen>(QStringLiteral("/asistente-inicial"));
    ASSERT_NE(wizard, nullptr);
    click(wizard->skipButton());
    expectShellAt(QStringLiteral("/inicio"));

    // Opened again later (the settings' "Configura tu negocio"): the profile page shows what was saved.
    ASSERT_TRUE(waitFor([&] {
        // A missing entry is read as true, so the wait goes on until the client's own session
        // holds an explicit false. Reopening the flow earlier could show the profile as it was
        // before the save.
        return net.client->auth().currentSession()->user.userMetadata.value("notify_email", Json(true)) ==
               Json(false);
    }));
    // The push is started without waiting for its result, because the test goes on to work inside
    // the page it opens.
    SharedFuture<std::optional<QVariant>>::start(
        container->read(routerProvider)->push(QStringLiteral("/configuracion-inicial")));
    setup = openedSetup();
    ASSERT_NE(setup, nullptr);
    for (int step = 1; step < 5; ++step) {
        click(setup->skipButton());
        ASSERT_TRUE(waitFor([&] { return setup->title() == QStringLiteral("Paso %1 de 5").arg(step + 1); }));
    }
    // Only the e-mail notice was switched off. The push notice must still be on, which shows that
    // the two are kept apart.
    EXPECT_FALSE(setup->emailSwitch()->isChecked());
    EXPECT_TRUE(setup->pushSwitch()->isChecked());
}

TEST_F(FirstRunRoad, TheLegalTextsOpenFromTheSignUpFormAndLeadBackToIt) {
    start(net.client.get());
    LoginScreen* login = openedLogin();
    ASSERT_NE(login, nullptr);
    click(button(login, QStringLiteral("Crear una cuenta nueva")));
    type(login->emailField(), QStringLiteral("nueva@example.com"));
    // The filled e-mail, the ticked box and the sign-up mode are the state that must survive the
    // visit to the legal page.
    tick(login->adultBox(), true);
    click(button(login, QStringLiteral("Leer Términos y Privacidad")));

    auto* legal = reach<LegalScreen>(QStringLiteral("/legal"));
    ASSERT_NE(legal, nullptr);
    // Both texts are waited for before either is read, since the second is checked right after the
    // tab changes, with no wait of its own.
    ASSERT_TRUE(waitFor([&] { return !legal->showsLoader(0) && !legal->showsLoader(1); }));
    EXPECT_TRUE(legal->shownText(0).startsWith(QStringLiteral("# Política de privacidad")));
    legal->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(legal->shownText(1).startsWith(QStringLiteral("# Términos y condiciones")));

    click(legal->backButton());
    LoginScreen* back = openedLogin();
    ASSERT_EQ(back, login) << "the same form, not a new one";
    EXPECT_TRUE(login->isSignUp());
    EXPECT_EQ(login->emailField()->text(), QStringLiteral("nueva@example.com"));
    EXPECT_TRUE(login->adultBox()->isChecked());

    // Opened on its own (a link), the way back leads to the start.
    container->read(routerProvider)->go(QStringLiteral("/legal"));
    legal = reach<LegalScreen>(QStringLiteral("/legal"));
    ASSERT_NE(legal, nullptr);
    QTest::keyClick(legal, Qt::Key_Escape);
    // Nobody is signed in, so the start that this way back leads to is the sign-in screen.
    EXPECT_NE(openedLogin(), nullptr);
}

// Here the account exists before the code is given, so joining happens on a page of its own
// instead of as part of the sign-up.
TEST_F(FirstRunRoad, ANewAccountWithoutShopJoinsOneWithACode) {
    addInvite(net.backend, shop.businessId, QStringLiteral("WXYZ-2345-ABCD"), clock.now().addDays(7));
    start(net.client.get());
    signUpOn(openedLogin(), QStringLiteral("marta@example.com"));
    auto* welcome = reach<OnboardingScreen>(QStringLiteral("/bienvenida"));
    ASSERT_NE(welcome, nullptr);
    click(welcome->inviteButton());
    SoftDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = app->findChild<SoftDialog*>()) != nullptr; }));
    // Typed without hyphens and in lower case. The next route, with WXYZ2345ABCD in it, shows the
    // form the code is brought to before it is used.
    type(dialog->findChild<QLineEdit*>(QStringLiteral("code")), QStringLiteral("wxyz2345abcd"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("continue")), Qt::LeftButton);

    auto* join = reach<JoinScreen>(QStringLiteral("/unirse/WXYZ2345ABCD"));
    ASSERT_NE(join, nullptr);
    // The page has to reach its valid state before the name is typed, because the code is given to
    // it only through the route.
    ASSERT_TRUE(waitFor([&] { return join->shownState() == join->validState(); }));
    type(join->nameField(), QStringLiteral("Marta Diaz"));
    click(join->joinButton());

    passTheTutorial();
    SetupFlowScreen* setup = openedSetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->title(), QStringLiteral("Paso 1 de 1"));
    next(setup, QStringLiteral("Terminar"), {});
    expectShellAt(QStringLiteral("/inicio"));
}

// Both sides of an invitation in a single run of the app: the owner makes the code, it is read
// back from the drawn image, and the seller uses it after the owner has signed out.
TEST_F(FirstRunRoad, AnOwnerInvitesASellerWhoJoinsWithTheCodeAndLandsOnTheShop) {
    start(net.client.get());
    signInOn(openedLogin(), kDemoEmail);
    passTheTutorial();
    skipToShell();

    // The owner creates the invitation on the members screen.
    container->read(routerProvider)->go(QStringLiteral("/mas/usuarios"));
    auto* users = reach<UsersScreen>(QStringLiteral("/mas/usuarios"));
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(waitFor([&] { return users->inviteButton()->isVisible(); }));
    click(users->inviteButton());
    SoftDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = app->findChild<SoftDialog*>()) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("create")), Qt::LeftButton);
    InviteSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = app->findChild<InviteSheet*>()) != nullptr; }));
    // What the seller's camera reads off the screen.
    QWidget* qr = sheet->findChild<QWidget*>(QStringLiteral("inviteQr"));
    ASSERT_NE(qr, nullptr);
    // The sampled square starts 6 pixels in from the left and top and covers pixels 6 to 213 each
    // way. It has to match where the widget draws the code, so a change to its size or margin must
    // be followed here.
    const std::optional<QrMatrix> sampled = sampleQr(qr->grab().toImage(), QRect(6, 6, 208, 208));
    ASSERT_TRUE(sampled);
    const std::optional<QrReading> read = readQr(*sampled);
    ASSERT_TRUE(read);
    // The code is whatever follows the prefix in the text read, so the check on the prefix has to
    // come first: cutting at that length from any other text would give a meaningless code.
    const QString prefix = net.backend.url() + QStringLiteral("/unirse/");
    ASSERT_TRUE(read->text.startsWith(prefix)) << read->text.toStdString();
    const QString code = read->text.mid(prefix.size());
    EXPECT_TRUE(isInviteCode(code));
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The sheet is waited out before signing out, so the owner's dialog is not left above the
    // seller's pages.
    ASSERT_TRUE(waitFor([&] { return app->findChild<InviteSheet*>() == nullptr; }));
    await(signOutOf(net.client.get()));
    ASSERT_NE(openedLogin(), nullptr);

    // The seller opens the link, written as people pass it on, gives a name and creates an account.
    container->read(routerProvider)->go(QStringLiteral("/unirse/") + prettyInviteCode(code).toLower());
    JoinScreen* join = nullptr;
    // The screen is looked up by type and not by route, and it counts only once it shows its valid
    // state, as the name field is used straight away.
    ASSERT_TRUE(
        waitFor([&] { return (join = shown<JoinScreen>()) && join->shownState() == join->validState(); }));
    type(join->nameField(), QStringLiteral("Luis Perez"));
    click(join->signUpButton());
    LoginScreen* login = openedLogin();
    ASSERT_NE(login, nullptr);
    // The shop's name on the form shows that the invitation was carried over from the join page,
    // and it is waited for before the account is created.
    ASSERT_TRUE(waitFor([&] { return login->inviteName() == QStringLiteral("Bodega La Esquina"); }));
    signUpOn(login, QStringLiteral("luis@example.com"));

    // The first-run screens were shown once in this run already (to the owner): straight to the shop.
    expectShellAt(QStringLiteral("/inicio"));
    const auto membership = container->read(membershipProvider).valueOrNull();
    ASSERT_TRUE(membership && *membership);
    EXPECT_FALSE((*membership)->isAdmin());
    EXPECT_EQ((*membership)->businessId(), shop.businessId);
    // Once the seller belongs to the shop, the remembered invitation must read as empty, both the
    // code and the name, so that nothing is left for a later sign-in.
    EXPECT_EQ(stored(kv::pendingInvite.name()), QString());
    EXPECT_EQ(stored(kv::pendingInviteName.name()), QString());
    // The owner sees the name the seller typed.
    const QString seller = *net.backend.userIdByEmail(QStringLiteral("luis@example.com"));
    // Set as soon as one row has both the seller's id and the typed name; the two found in
    // different rows would not count.
    bool named = false;
    for (const Json& profile : net.backend.table(QStringLiteral("profiles")))
        named = named || (profile["id"] == sstr(seller) && profile["full_name"] == "Luis Perez");
    EXPECT_TRUE(named);
}
