/*
 * Builds the application's root widget over a test backend, a database file in a temporary folder
 * and a provider container whose overrides answer the membership, payment configuration and rate
 * at once. The constructor goes from the backend's data to the container and then to the root, and
 * the destructor takes the last two down the other way round. In between, a test signs in and
 * waits for a location, each step running the event loop.
 */
#include "support/root_harness.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "core/backend/backend_auth.h"
#include "core/providers.h"
#include "features/account/platform_admin.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/features.h"
#include "features/payments/data/payments_providers.h"
#include "support/backend/onboarding_procedures.h"
#include "support/event_loop.h"
#include "support/first_run_done.h"
#include "support/settle.h"

#include <QCoreApplication>

namespace verallo::test {

namespace {

// Used both in the membership the override answers and in the backend's rows, so that the two name
// the same shop.
const QString kShopId = QStringLiteral("b-1");

std::optional<Membership> membershipOf(RootHarness::Member member) {
    switch (member) {
    case RootHarness::Member::Seller:
        return Membership(QStringLiteral("America/Havana"), kShopId, QStringLiteral("Bodega"),
                          QStringLiteral("seller"));
    case RootHarness::Member::AdminWithoutLocation:
        return Membership(QStringLiteral("America/Havana"), kShopId, QStringLiteral("Bodega"),
                          QStringLiteral("admin"));
    case RootHarness::Member::Newcomer:
        // Falls through to no membership, so a newcomer stays without a shop even once signed in.
        break;
    }
    return std::nullopt;
}

} // namespace

RootHarness::RootHarness(QSize size, Member member) {
    registerFeatures();
    VeralloApp::setPlatformDarkForTesting(false);
    const QString userId = m_net.backend.addUser(kEmail, kPassword);
    installOnboardingProcedures(m_net.backend);
    // The rows tie the user added above to the shop on the backend's side too; a seller's
    // membership comes from the override alone.
    if (member == Member::AdminWithoutLocation) {
        m_net.backend.setTable(QStringLiteral("businesses"),
                               Json::array({Json{{"id", sstr(kShopId)}, {"name", "Bodega"}}}));
        m_net.backend.setTable(QStringLiteral("business_members"),
                               Json::array({Json{{"business_id", sstr(kShopId)},
                                                 {"user_id", sstr(userId)},
                                                 {"role", "admin"},
                                                 {"is_active", true}}}));
    }
    const std::optional<Membership> shop = membershipOf(member);
    m_database = std::make_shared<AppDatabase>(m_dir.filePath(QStringLiteral("verallo.sqlite")));
    // Needs the id that addUser returned, and comes before the root is built, so the root finds
    // the marks already there.
    markFirstRunDone(*m_database, userId);
    m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(m_net.client.get()),
        databaseProvider.overrideWithValue(m_database),
        membershipProvider.overrideWith([shop](Ref& ref) {
            // Watching the user id makes this answer again on each sign-in or sign-out: signed
            // out, even a seller has no membership.
            const bool signedIn = ref.watch(currentUserIdProvider).has_value();
            return detail::readyTask(signedIn ? shop : std::nullopt);
        }),
        paymentConfigProvider.overrideWith([](Ref&) { return detail::readyTask(PaymentConfig{}); }),
        currentRateProvider.overrideWith(
            [](Ref&) { return detail::readyTask(std::optional<ExchangeRate>()); }),
    });
    m_app = std::make_unique<VeralloApp>(*m_container,
                                         SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
    m_app->resize(size);
    m_app->show();
}

RootHarness::~RootHarness() {
    // The screens' requests get their answers (a moment for them: one the program keeps open never ends), and
    // what those answers read or write on the database is done before anything goes: its worker answers in
    // order.
    settle(*m_database, {.network = m_net.client.get(),
                         .rounds = 4,
                         .networkLimit = std::chrono::milliseconds(500),
                         .requestsMayStayOpen = true});
    // The root goes before the container it was built on, and the container before the client and
    // database it was given.
    m_app.reset();
    m_container.reset();
    // No event loop runs after this, so objects waiting in deleteLater are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These settings outlive the harness; putting them back keeps one test's theme or text scale
    // out of the next.
    VeralloApp::setPlatformDarkForTesting(std::nullopt);
    setTextScale(1.0);
    applyTheme(buildTheme(Brightness::Light, false));
}

QString RootHarness::location() {
    return m_container->read(routerProvider)->currentLocation();
}

bool RootHarness::reach(const QString& at) {
    return runUntil([&] {
        // Pending provider rebuilds are run on each check, so the location compared is not one
        // from before them.
        m_container->flush();
        return location() == at;
    });
}

void RootHarness::signIn() {
    // Returns when the sign-in call has answered, not when the router has moved; reach waits for
    // that.
    await(m_net.client->auth().signInWithPassword(kEmail, kPassword));
}

void RootHarness::switchTo(ThemeMode mode) {
    await(m_container->notifier(themeModeProvider).set(mode));
    runUntil([&] {
        m_container->flush();
        // Any mode but Dark is expected to end light, which fits the platform held light by the
        // constructor.
        return m_app->isDark() == (mode == ThemeMode::Dark);
    });
    settleLayouts();
}

} // namespace verallo::test
