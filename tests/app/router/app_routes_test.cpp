/*
 * Tests the app's route table and redirect rule at two levels. A table of plain states goes
 * straight into appRedirect, with no container or widgets. The fixture then runs the router from
 * routerProvider over a container whose backend, database, session, membership and administrator
 * check are overridden. A test sets userId, answers the membership or admin promise, calls
 * settle() so the answers reach the router, and compares the location and the current screen's
 * object name. Changing userId once the router is running has no effect until an event goes into
 * authSink.
 */
#include "app/router/app_routes.h"

#include "app/root/app_registry.h"
#include "app/router/placeholder_page.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "features/account/platform_admin.h"
#include "features/auth/ui/login_screen.h"
#include "features/features.h"
#include "features/help/ui/whats_new_screen.h"
#include "features/onboarding/ui/setup_flow_screen.h"
#include "features/platform_admin/ui/feedback_admin_screen.h"
#include "features/onboarding/ui/tutorial_screen.h"
#include "features/team/ui/join_flow.h"
#include "features/team/ui/join_screen.h"
#include "support/event_loop.h"
#include "support/settle.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

using MembershipState = AsyncValue<std::optional<Membership>>;

const Membership kShop(QStringLiteral("America/Havana"), QStringLiteral("b-1"), QStringLiteral("Bodega"),
                       QStringLiteral("seller"));

// Wraps a finished lookup. loaded(std::nullopt) means the answer came and there is no business,
// which is not the same as kLoading: from /cargando the first leads to /bienvenida, the second
// stays.
MembershipState loaded(std::optional<Membership> membership) {
    return MembershipState::data(std::move(membership));
}

// One call of appRedirect. An empty userId means signed out, an empty admin means the check has
// not answered yet, and an empty expected means no redirect. Rows that write {} for admin
// therefore say "unknown", not false. The field held comes last with a default so that only the
// rows about it need to give it.
struct RedirectCase {
    const char* name;
    QString path;
    std::optional<QString> userId;
    MembershipState membership;
    std::optional<bool> admin;
    std::optional<QString> expected;
    bool held = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RedirectCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RedirectCase& row, std::ostream* out) {
    *out << row.name;
}

class AppRedirect : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(AppRedirect, SendsTheUserWhereTheStateAllows) {
    const auto& row = GetParam();
    RedirectState state{row.userId, row.membership, row.admin, row.held};
    EXPECT_EQ(appRedirect(row.path, state), row.expected);
}

const std::optional<QString> kUser = QStringLiteral("u-1");
const std::optional<QString> kStay = std::nullopt;
const MembershipState kLoading = MembershipState::loading();
const MembershipState kFailed = MembershipState::error(std::make_exception_ptr(std::runtime_error("down")));

// The rows also fix which rule wins. shellSignedOut has a loaded membership and still goes to
// /login, so the missing user counts before the membership; heldSignedOut shows that a hold does
// not change that. With a user, a hold beats a loaded membership: /inicio goes back to /cargando.
// An unknown administrator stays on /admin/estadisticas, while a definite false leads to /inicio.
// Each name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, AppRedirect,
    ::testing::Values(
        RedirectCase{"invitationWhileSignedOut", "/unirse/ABC", std::nullopt, kLoading, {}, kStay},
        RedirectCase{"legalWhileSignedOut", "/legal", std::nullopt, kLoading, {}, kStay},
        RedirectCase{"startSignedOut", "/", std::nullopt, kLoading, {}, QStringLiteral("/login")},
        RedirectCase{"loginSignedOut", "/login", std::nullopt, kLoading, {}, kStay},
        RedirectCase{"shellSignedOut", "/inicio", std::nullopt, loaded(kShop), {}, QStringLiteral("/login")},
        RedirectCase{"restoredSession", "/", kUser, kLoading, {}, QStringLiteral("/cargando")},
        RedirectCase{"restoredSessionOnLogin", "/login", kUser, kLoading, {}, QStringLiteral("/cargando")},
        RedirectCase{"alreadyLoading", "/cargando", kUser, kLoading, {}, kStay},
        RedirectCase{"membershipError", "/inicio", kUser, kFailed, {}, QStringLiteral("/sin-datos")},
        RedirectCase{"onErrorScreen", "/sin-datos", kUser, kFailed, {}, kStay},
        RedirectCase{
            "noBusiness", "/cargando", kUser, loaded(std::nullopt), {}, QStringLiteral("/bienvenida")},
        RedirectCase{"onWelcome", "/bienvenida", kUser, loaded(std::nullopt), {}, kStay},
        RedirectCase{"loadedLeavesLoading", "/cargando", kUser, loaded(kShop), {}, QStringLiteral("/inicio")},
        RedirectCase{"loginWithBusiness", "/login", kUser, loaded(kShop), {}, QStringLiteral("/inicio")},
        RedirectCase{
            "welcomeWithBusiness", "/bienvenida", kUser, loaded(kShop), {}, QStringLiteral("/inicio")},
        RedirectCase{
            "errorScreenAfterRetry", "/sin-datos", kUser, loaded(kShop), {}, QStringLiteral("/inicio")},
        RedirectCase{"adminNotAdmin", "/admin/estadisticas", kUser, loaded(kShop), false,
                     QStringLiteral("/inicio")},
        RedirectCase{"adminUnknown", "/admin/estadisticas", kUser, loaded(kShop), std::nullopt, kStay},
        RedirectCase{"adminYes", "/admin/comentarios", kUser, loaded(kShop), true, kStay},
        RedirectCase{"ordinaryPage", "/mas/avisos", kUser, loaded(kShop), {}, kStay},
        // While the root settles the session nobody leaves the loading page, nor enters the shell.
        RedirectCase{"heldOnLoading", "/cargando", kUser, loaded(kShop), {}, kStay, true},
        RedirectCase{"heldFromShell", "/inicio", kUser, loaded(kShop), {}, QStringLiteral("/cargando"), true},
        RedirectCase{"heldSignedOut", "/", std::nullopt, loaded(kShop), {}, QStringLiteral("/login"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The real table and redirect over a container whose session, membership and administrator check the test
// sets.
class AppRoutesTest : public ::testing::Test {
protected:
    // The container gets the backend as a raw pointer and the providers capture this, so the
    // fixture's members must outlive it. The overrides form a chain: an auth event makes the user
    // id be read again, and the membership is then asked for anew for that user.
    AppRoutesTest() {
        registerFeatures();
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("verallo.sqlite")));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(net.client.get()),
            databaseProvider.overrideWithValue(database),
            authStateProvider.overrideWith([this](Ref&, StreamSink<AuthState> sink) {
                // Kept so that tests can send later events. The AuthState sent is empty: it serves
                // only as a signal, and the user comes from userId.
                authSink.emplace(sink);
                sink.add(AuthState{});
            }),
            currentUserIdProvider.overrideWith([this](Ref& ref) {
                // The watched value is dropped on purpose. Watching is what reruns this builder on
                // an auth event and so picks up the current userId.
                ref.watch(authStateProvider);
                return userId;
            }),
            membershipProvider.overrideWith([this](Ref& ref) -> QCoro::Task<std::optional<Membership>> {
                // A rerun takes the future of whichever promise the membership field holds at that
                // moment, which is why signIn() swaps the promise before it sends the event.
                ref.watch(currentUserIdProvider);
                return awaitMembership(membership.future());
            }),
            isPlatformAdminProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<bool> { return awaitAdmin(admin.future()); }),
        });
    }
    ~AppRoutesTest() override {
        // Builds still waiting end before the container goes.
        for (auto& pending : earlierMemberships)
            pending.complete(std::nullopt);
        // Many tests have answered these promises already, so the teardown relies on complete()
        // accepting a promise that has its result.
        membership.complete(std::nullopt);
        admin.complete(false);
        QCoreApplication::processEvents();
        // Screens that read the backend (the products list's categories) go on to the database with the
        // answer, and a screen may chain several reads (the printer settings read five keys one after
        // another): all of it lands before the container goes.
        test::settle(*database, {.network = net.client.get(), .rounds = 16});
        // Reset by hand, not left to the member destructors, so that widgets it hands to
        // deleteLater() can be deleted by the next line while the database, the client and the
        // directory still exist.
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The future is a by-value parameter, so it lives in the coroutine's frame for the whole wait.
    // The provider lambdas return this task instead of awaiting themselves, because a lambda's
    // captures are not kept in the frame.
    static QCoro::Task<std::optional<Membership>> awaitMembership(SharedFuture<std::optional<Membership>> f) {
        co_return co_await f;
    }
    static QCoro::Task<bool> awaitAdmin(SharedFuture<bool> f) { co_return co_await f; }

    // Some tests call this as a bare statement before settle(), so that the router is already
    // there when the state arrives.
    Router& router() { return *container->read(routerProvider); }
    // Gives an empty string when there is no screen, so a comparison fails with a message instead
    // of crashing on a null pointer.
    QString shown() {
        QWidget* screen = router().currentScreen();
        return screen ? screen->objectName() : QString();
    }
    // Alternates the two because each can feed the other: an event may finish a coroutine whose
    // provider change needs a flush, and the flush may post new events. Five rounds are a fixed
    // limit, not a wait, so work that takes real time needs runUntil(). This member hides
    // test::settle inside the class, hence the qualified call in the destructor.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            container->flush();
        }
    }
    // The order matters: the new user and a fresh, unanswered promise must be in place before the
    // event makes the providers read them. The old promise is kept because a build may still be
    // waiting on it, and the destructor ends that wait. Needs a running router, since authSink is
    // empty before authStateProvider is built.
    void signIn(const QString& id) {
        userId = id;
        earlierMemberships.push_back(membership);
        membership = Promise<std::optional<Membership>>();
        authSink->add(AuthState{});
        settle();
    }

    // Members are destroyed from the last to the first, so the temporary directory goes only after
    // the fixture has let go of the database file inside it.
    TestClient net;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    std::optional<QString> userId;
    // Empty until authStateProvider is first built, so a test has to call router() before it sends
    // an event.
    std::optional<StreamSink<AuthState>> authSink;
    Promise<std::optional<Membership>> membership;
    std::vector<Promise<std::optional<Membership>>> earlierMemberships;
    Promise<bool> admin;
    std::unique_ptr<ProviderContainer> container;
};

// The first shown() is what asks for the router, with a user set and the membership unanswered;
// that is the restoredSession row of the rules, seen through real screens.
TEST_F(AppRoutesTest, ARestoredSessionShowsTheLoadingPageFirstThenTheShell) {
    userId = QStringLiteral("u-1");
    EXPECT_EQ(shown(), "loadingPage");
    EXPECT_EQ(router().currentLocation(), "/cargando");
    membership.complete(kShop);
    settle();
    EXPECT_EQ(router().currentLocation(), "/inicio");
    EXPECT_EQ(shown(), "dashboardScreen");
    EXPECT_EQ(router().currentBranch(), 0);
}

TEST_F(AppRoutesTest, SigningOutAnywhereLeadsToSignIn) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    router().go(QStringLiteral("/mas/avisos"));
    EXPECT_EQ(router().currentLocation(), "/mas/avisos");
    // Clearing the id alone changes nothing; the event that follows makes the providers read it.
    userId.reset();
    authSink->add(AuthState{});
    settle();
    EXPECT_EQ(router().currentLocation(), "/login");
    auto* login = qobject_cast<LoginScreen*>(router().currentScreen());
    ASSERT_NE(login, nullptr);
    // The screen reads the remembered e-mail from the database, which must outlive that read.
    EXPECT_TRUE(runUntil([login] { return login->isOpened(); }));
}

// Covers both ways a lookup can end without a business: an error leads to /sin-datos, a finished
// empty answer to /bienvenida.
TEST_F(AppRoutesTest, MembershipOutcomesChooseWelcomeOrTheErrorScreen) {
    userId = QStringLiteral("u-1");
    router();
    membership.fail(std::runtime_error("down"));
    settle();
    EXPECT_EQ(router().currentLocation(), "/sin-datos");

    // A failed promise cannot be answered again, so the second outcome needs a new user with a new
    // promise. That puts the membership back to loading, which is why /cargando comes in between.
    signIn(QStringLiteral("u-2"));
    EXPECT_EQ(router().currentLocation(), "/cargando");
    membership.complete(std::nullopt);
    settle();
    EXPECT_EQ(router().currentLocation(), "/bienvenida");
}

TEST_F(AppRoutesTest, AnInvitationLinkOpensTheJoinScreenSignedOut) {
    // Typed or pasted as people do: the screen gets the code normalised, and a code too short is refused
    // without a lookup.
    router().go(QStringLiteral("/unirse/abc-123%20%3Cb%3E"));
    auto* join = qobject_cast<JoinScreen*>(router().currentScreen());
    ASSERT_NE(join, nullptr);
    // The segment decodes to "abc-123 <b>". Dropping the hyphen, the blank and the angle brackets
    // and raising the letters to capitals leaves ABC123B.
    EXPECT_EQ(join->flow()->code(), "ABC123B");
    EXPECT_EQ(join->shownState(), join->invalidState());
}

// asked is what is typed and location is where the router ends. They differ where a route or the
// rule redirects: /mas/gastos ends at /mas/mis-numeros?tab=ganancias. screen is the object name of
// the widget shown.
struct TableCase {
    QString asked;
    QString location;
    QString screen;
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base beside the one from AppRoutesTest.
class AppRouteTable : public AppRoutesTest, public ::testing::WithParamInterface<TableCase> {};

// Starts every row from the shell as a user with a business, so a path such as /login is judged by
// the rules for that state. The location is compared right after go(), with no settle() between.
TEST_P(AppRouteTable, OpensTheScreenOfEveryKindOfPath) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    const auto& row = GetParam();
    router().go(row.asked);
    EXPECT_EQ(router().currentLocation(), row.location);
    EXPECT_EQ(shown(), row.screen);
    // The setup flow's first reads go to the backend: they end before it goes.
    if (auto* setup = qobject_cast<SetupFlowScreen*>(router().currentScreen()))
        EXPECT_TRUE(runUntil([setup] { return !setup->showsLoader(); }));
}

// These rows have no name generator, so GoogleTest numbers them from 0 and a row added in the
// middle shifts the later ones. An error page keeps the location asked for. In /productos/..%2Fetc
// the encoded slash does not split the path: it is a single segment that decodes to ../etc.
INSTANTIATE_TEST_SUITE_P(
    Paths, AppRouteTable,
    ::testing::Values(
        TableCase{"/configuracion", "/mas/configuracion", "settingsScreen"},
        TableCase{"/mas/ajustes/soporte", "/mas/ajustes/soporte", "settingsSectionScreen"},
        TableCase{"/mas/cuenta", "/mas/cuenta", "accountScreen"},
        TableCase{"/mas/comentarios", "/mas/comentarios", "feedbackScreen"},
        TableCase{"/mas/personalizar", "/mas/personalizar", "brandingScreen"},
        TableCase{"/mas/plataforma", "/mas/plataforma", "adminScreen"},
        TableCase{"/mas/precios", "/mas/precios", "priceProtectionScreen"},
        TableCase{"/mas/asistente", "/mas/asistente", "assistantScreen"},
        TableCase{"/mas/mi-dia", "/mas/mis-numeros?tab=hoy", "myNumbersScreen"},
        TableCase{"/mas/resumen-mensual", "/mas/mis-numeros?tab=mes", "myNumbersScreen"},
        TableCase{"/mas/gastos", "/mas/mis-numeros?tab=ganancias", "myNumbersScreen"},
        TableCase{"/mas/estadisticas", "/mas/mis-numeros?tab=ventas", "myNumbersScreen"},
        TableCase{"/mas/vendedores", "/mas/vendedores", "sellersScreen"},
        TableCase{"/mas/ipv", "/mas/ipv", "ipvScreen"},
        TableCase{"/productos/p-42", "/productos/p-42", "productFormScreen"},
        TableCase{"/productos/nuevo", "/productos/nuevo", "productFormScreen"},
        TableCase{"/productos/p-42/estadisticas?nombre=Pan", "/productos/p-42/estadisticas?nombre=Pan",
                  "productStatsScreen"},
        TableCase{"/inventario?f=bajo", "/inventario?f=bajo", "inventoryScreen"},
        TableCase{"/mas/catalogo/entrega", "/mas/catalogo/entrega", "deliveryScreen"},
        TableCase{"/mas/pronto/Caja%20chica", "/mas/pronto/Caja%20chica", "comingSoonScreen"},
        TableCase{"/mas/grupo/dinero", "/mas/grupo/dinero", "moreGroupScreen"},
        TableCase{"/mas/letra", "/mas/letra", "accessibilityScreen"},
        TableCase{"/mas/impresora", "/mas/impresora", "printerScreen"},
        TableCase{"/configuracion-inicial", "/configuracion-inicial", "setupFlowScreen"},
        TableCase{"/asistente-inicial", "/asistente-inicial", "firstRunWizardScreen"},
        TableCase{"/tutorial?novedades=1", "/tutorial?novedades=1", "tutorialScreen"},
        TableCase{"/legal", "/legal", "legalScreen"}, TableCase{"/mas/legal", "/mas/legal", "legalScreen"},
        TableCase{"/venta", "/venta", "newSaleScreen"}, TableCase{"/login", "/inicio", "dashboardScreen"},
        // Ids that do not have the expected form never reach a screen.
        TableCase{"/productos/..%2Fetc", "/productos/..%2Fetc", "routerErrorPage"},
        TableCase{"/mas/ajustes/a%20b", "/mas/ajustes/a%20b", "routerErrorPage"},
        TableCase{"/no-existe", "/no-existe", "routerErrorPage"}));

TEST_F(AppRoutesTest, APageOffersAWayBackWhereTheNavigationAroundItDoesNot) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    // isVisible() is false for every child of a window that is not shown, so the checks on the
    // back buttons need the router itself on screen.
    router().resize(1280, 800);
    router().show();
    settle();
    // A branch's own page: the side bar leads to the hub, not back from this page to it.
    router().go(QStringLiteral("/mas/precios"));
    settle();
    auto* inShell = router().currentScreen()->findChild<HubPageBar*>();
    ASSERT_NE(inShell, nullptr);
    ASSERT_TRUE(inShell->backButton()->isVisible());
    inShell->backButton()->click();
    settle();
    EXPECT_EQ(router().currentLocation(), "/mas");
    router().go(QStringLiteral("/mas/precios"));
    settle();

    // A page opened above everything, as the news: its bar's arrow.
    SharedFuture<std::optional<QVariant>>::start(router().push(QStringLiteral("/novedades")));
    settle();
    // push() leaves /mas/precios underneath, so the arrow has a page to return to.
    auto* pushed = qobject_cast<WhatsNewScreen*>(router().currentScreen());
    ASSERT_NE(pushed, nullptr);
    auto* pushedBar = pushed->findChild<HubPageBar*>();
    ASSERT_TRUE(pushedBar && pushedBar->backButton()->isVisible());
    pushedBar->backButton()->click();
    settle();
    EXPECT_EQ(router().currentLocation(), "/mas/precios");

    // Opened in place of everything, it goes home.
    router().go(QStringLiteral("/novedades"));
    settle();
    // go() replaces what was open, so nothing lies underneath and the same arrow falls back to
    // /inicio.
    auto* alone = qobject_cast<WhatsNewScreen*>(router().currentScreen());
    ASSERT_NE(alone, nullptr);
    auto* aloneBar = alone->findChild<HubPageBar*>();
    ASSERT_TRUE(aloneBar && aloneBar->backButton()->isVisible());
    aloneBar->backButton()->click();
    settle();
    EXPECT_EQ(router().currentLocation(), "/inicio");
}

TEST_F(AppRoutesTest, AnotherNumbersTabBuildsANewScreen) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    router().go(QStringLiteral("/mas/mis-numeros?tab=mes"));
    QWidget* first = router().currentScreen();
    router().go(QStringLiteral("/mas/mis-numeros?tab=hoy"));
    // Only the addresses are compared. The first screen may already have been given up by the
    // router, so it must not be dereferenced here.
    EXPECT_NE(router().currentScreen(), first);
}

// An unanswered check does not redirect, as in the adminUnknown row, so the location stays and a
// gate is shown in place of the page. The false answer then moves the user to /inicio without
// another go().
TEST_F(AppRoutesTest, AdministrationWaitsForTheCheckBehindTheLoader) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    router().go(QStringLiteral("/admin/estadisticas"));
    EXPECT_EQ(shown(), "adminGate");
    EXPECT_EQ(router().currentScreen()->findChild<PlaceholderPage*>(), nullptr);
    admin.complete(false);
    settle();
    EXPECT_EQ(router().currentLocation(), "/inicio");
}

// %61 is "a" and %6E is "n", so these paths name /admin/estadisticas and /login. The rules have to
// judge the decoded path: comparing the raw text would match neither, and the user would not be
// sent to /inicio.
TEST_F(AppRoutesTest, EncodedPathsMeetTheRulesOfThePathTheyName) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    router().go(QStringLiteral("/%61dmin/estadisticas"));
    admin.complete(false);
    settle();
    EXPECT_EQ(router().currentLocation(), "/inicio");

    router().go(QStringLiteral("/logi%6E"));
    EXPECT_EQ(router().currentLocation(), "/inicio");
}

TEST_F(AppRoutesTest, AnAdministratorGetsTheScreenOnceConfirmed) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    router().go(QStringLiteral("/admin/comentarios"));
    admin.complete(true);
    settle();
    EXPECT_EQ(router().currentLocation(), "/admin/comentarios");
    // Searches below the current screen, because the page sits inside the widget that waited for
    // the check and is not the current screen itself.
    EXPECT_NE(router().currentScreen()->findChild<FeedbackAdminScreen*>(), nullptr);
}

// All three locations are opened on one router, so the flag has to follow the query even when the
// path stays /tutorial. Only the exact value 1 turns it on; "si" and a missing parameter both give
// false.
TEST_F(AppRoutesTest, TheTutorialShowsTheNewsOnlyForNovedadesOne) {
    userId = QStringLiteral("u-1");
    membership.complete(kShop);
    router();
    settle();
    for (const auto& [location, news] :
         std::vector<std::pair<QString, bool>>{{QStringLiteral("/tutorial?novedades=1"), true},
                                               {QStringLiteral("/tutorial?novedades=si"), false},
                                               {QStringLiteral("/tutorial"), false}}) {
        router().go(location);
        auto* tutorial = qobject_cast<TutorialScreen*>(router().currentScreen());
        ASSERT_NE(tutorial, nullptr) << location.toStdString();
        EXPECT_EQ(tutorial->flow().newsOnly(), news) << location.toStdString();
    }
}

} // namespace
