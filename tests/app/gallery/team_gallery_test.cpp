/*
 * Draws the team screens: members, invitations, renaming, risk alerts, the product sharing switch
 * and the join screen. TeamGallery replaces the providers with fixed values, so its pages need no
 * server. JoinGallery instead runs the real client against a test backend holding one invite,
 * because the join screen's states come from looking a code up. There the order matters: the shop
 * is seeded before its invite, a fault is added before the screen that should meet it, and hanging
 * connections are released before the fixture is torn down.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/soft_dialog.h"
#include "core/backend/backend_client.h"
#include "core/providers.h"
#include "features/payments/data/payment_config.h"
#include "features/payments/data/payments_providers.h"
#include "features/team/data/member_names.h"
#include "features/team/data/risk_alerts.h"
#include "features/team/data/team_repository.h"
#include "features/team/ui/invite_seller.h"
#include "features/team/ui/invite_sheet.h"
#include "features/team/ui/join_flow.h"
#include "features/team/ui/join_screen.h"
#include "features/team/ui/risk_alerts_screen.h"
#include "features/team/ui/share_products_switch.h"
#include "features/team/ui/users_screen.h"
#include "support/backend/account_procedures.h"
#include "support/backend/demo_shop.h"
#include "support/backend/onboarding_procedures.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The invite's expiry is counted from this moment, which is also the one given to ScreenGallery.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);
// The code is shared by the seeded invite, the invite sheet and the join screen; the join tests
// reach the valid state only while they look up the code that SetUp stored.
const QString kCode = QStringLiteral("K7Q2M9ZX4T1B");

// The ids pair these rows with names(). "u-3" is the only row whose last flag is false, and "u-4"
// has no name there, so the list must also cope with a member whose name is unknown.
QList<MemberRow> members() {
    return {MemberRow{QStringLiteral("u-1"), QStringLiteral("admin"), true},
            MemberRow{QStringLiteral("u-2"), QStringLiteral("seller"), true},
            MemberRow{QStringLiteral("u-3"), QStringLiteral("seller"), false},
            MemberRow{QStringLiteral("u-4"), QStringLiteral("seller"), true}};
}

std::map<QString, QString> names() {
    // The third name is long on purpose of layout: it has to fit a row of the 420 pixel wide page.
    return {{QStringLiteral("u-1"), QStringLiteral("Ana Pérez")},
            {QStringLiteral("u-2"), QStringLiteral("Luis Gómez")},
            {QStringLiteral("u-3"), QStringLiteral("Yudith Cabrera Fernández de la Torre")}};
}

// One "high", two "warn" and one "info" alert, then one with an empty severity, an empty last text
// and a kind unlike the others, so the screen is also drawn with values it may not recognise.
QList<RiskAlert> everySeverity() {
    return {RiskAlert{QStringLiteral("discounts"), QStringLiteral("high"), QStringLiteral("Luis Gómez"),
                      QStringLiteral("Muchos descuentos"),
                      QStringLiteral("Dio descuento en 9 de sus 20 ventas; el equipo, en 2 de cada 20.")},
            RiskAlert{QStringLiteral("returns"), QStringLiteral("warn"), QStringLiteral("Yudith Cabrera"),
                      QStringLiteral("Más anulaciones que el resto"),
                      QStringLiteral("Anuló 5 ventas en 30 días; el promedio del equipo es 1.")},
            RiskAlert{QStringLiteral("cash"), QStringLiteral("warn"), QStringLiteral("Luis Gómez"),
                      QStringLiteral("Faltó dinero al cerrar"), QStringLiteral("Dos cierres con faltante.")},
            RiskAlert{QStringLiteral("waste"), QStringLiteral("info"), QStringLiteral("Yudith Cabrera"),
                      QStringLiteral("Mermas frecuentes"), QStringLiteral("Anotó 4 mermas esta semana.")},
            RiskAlert{QStringLiteral("otro"), QString(), QStringLiteral("Luis Gómez"),
                      QStringLiteral("Ventas fuera de horario"), QString()}};
}

// Both permissions get the same value and the rest of the config keeps its defaults, so a single
// bool describes the two states the tests need.
PaymentConfig receiving(bool on) {
    PaymentConfig config;
    config.sellersCanReceive = on;
    config.shareProducts = on;
    return config;
}

class TeamGallery : public ScreenGallery {
protected:
    TeamGallery() : ScreenGallery(kNow) {}

    // `admin` changes only who is looking; members, names and config are the same for both, which
    // makes the administrator's and the seller's pictures comparable.
    std::unique_ptr<ProviderContainer> team(bool admin) {
        return containerOver(admin, {membersProvider.overrideWithValue(members()),
                                     memberNamesProvider.overrideWithValue(names()),
                                     paymentConfigProvider.overrideWithValue(receiving(true))});
    }
    // The viewer is always an administrator here. An empty list gives the screen's state without
    // alerts.
    std::unique_ptr<ProviderContainer> alerts(QList<RiskAlert> list) {
        return containerOver(true, {riskAlertsProvider.overrideWithValue(std::move(list))});
    }
};

// The join screen over a real backend, for its lookup states.
class JoinGallery : public TeamGallery {
protected:
    // Built on the inherited clock, so client and fixture share one time. As a member of the
    // derived class it is destroyed before the clock it points to.
    TestClient net{&clock};

    // The base is set up first, then the backend is filled: the invite needs the business id that
    // seedDemoShop returns. It expires 7 days after kNow, on 22 December 2026, so it is still
    // valid when the screen asks.
    void SetUp() override {
        TeamGallery::SetUp();
        const DemoShop shop =
            seedDemoShop(net.backend, QStringLiteral("ana@example.com"), QStringLiteral("clave"));
        installAccountProcedures(net.backend);
        addInvite(net.backend, shop.businessId, kCode, kNow.addDays(7));
    }
    void TearDown() override {
        // Repeats the release at the end of JoinScreenStates, because a failed ASSERT there leaves
        // the test body early and would skip it with a connection still hanging.
        net.backend.releaseHangingConnections();
        TeamGallery::TearDown();
    }
    // Does not go through containerOver: the backend provider gets the real client, so lookups
    // reach the test backend. The client and the database stay owned by the fixture, which must
    // outlive the container.
    std::unique_ptr<ProviderContainer> joining(bool signedIn) {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(net.client.get()), databaseProvider.overrideWithValue(database),
            currentUserIdProvider.overrideWithValue(signedIn ? std::optional<QString>(QStringLiteral("u-9"))
                                                             : std::nullopt)});
    }
    // Shoots the join screen of `code` once `ready` holds.
    void shootJoin(const QString& name, const QString& code, bool signedIn,
                   const std::function<bool(JoinScreen*)>& ready,
                   const std::function<void(JoinScreen*)>& then = {}) {
        shootPage(joining(signedIn), name, QSize(420, 760), [&](ProviderContainer& container) {
            auto* screen = new JoinScreen(container, code);
            // The wait happens before the screen is handed to shootPage, so the picture shows the
            // answer and not the loader. It is an EXPECT because ASSERT cannot be used in a
            // function that returns a value; a missed state fails the test, yet the picture is
            // still taken.
            EXPECT_TRUE(runUntil([&] { return ready(screen); }));
            if (then)
                then(screen);
            return screen;
        });
    }
};

} // namespace

TEST_F(TeamGallery, TeamMembers) {
    // The names end up in the picture's file name: "narrow" gives "team-members-narrow".
    for (const auto& [name, size] :
         {std::pair{"narrow", QSize(420, 900)}, std::pair{"wide", QSize(900, 820)}})
        shootPage(team(true), QStringLiteral("team-members-%1").arg(QLatin1String(name)), size,
                  [](ProviderContainer& container) { return new UsersScreen(container); });
    shootPage(team(false), QStringLiteral("team-members-seller"), QSize(420, 760),
              [](ProviderContainer& container) { return new UsersScreen(container); });
}

TEST_F(TeamGallery, InviteDialogAndSheet) {
    shootPage(
        team(true), QStringLiteral("team-invite-dialog"), QSize(420, 900),
        [](ProviderContainer& container) { return new UsersScreen(container); },
        [](QWidget* page, ProviderContainer&) { return openInviteDialog(page); });
    shootPage(
        team(true), QStringLiteral("team-invite-sheet"), QSize(420, 900),
        [](ProviderContainer& container) { return new UsersScreen(container); },
        [](QWidget* page, ProviderContainer&) {
            return openInviteSheet(page, kCode, QStringLiteral("Bodega La Esquina"),
                                   QStringLiteral("https://verallo.app/unirse/") + kCode);
        });
    shootPage(
        team(true), QStringLiteral("team-rename-dialog"), QSize(420, 900),
        [](ProviderContainer& container) { return new UsersScreen(container); },
        [](QWidget* page, ProviderContainer&) { return static_cast<UsersScreen*>(page)->openRename(1); });
}

TEST_F(TeamGallery, RiskAlerts) {
    shootPage(alerts(everySeverity()), QStringLiteral("team-alerts"), QSize(420, 1200),
              [](ProviderContainer& container) { return new RiskAlertsScreen(container); });
    shootPage(alerts({}), QStringLiteral("team-alerts-empty"), QSize(420, 900),
              [](ProviderContainer& container) { return new RiskAlertsScreen(container); });
}

TEST_F(TeamGallery, PermissionSwitches) {
    // Each round has a container of its own, since the config is fixed when the container is made.
    for (const bool on : {false, true})
        shootPage(
            containerOver(true, {paymentConfigProvider.overrideWithValue(receiving(on))}),
            QStringLiteral("team-share-products-%1").arg(on ? QLatin1String("on") : QLatin1String("off")),
            QSize(420, 200), [](ProviderContainer& container) {
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                column->addWidget(new ShareProductsSwitch(container));
                // The stretch takes the spare height of the 200 pixel page, so the switch stays at
                // the top at its own height.
                column->addStretch(1);
                return page;
            });
}

TEST_F(JoinGallery, JoinScreenStates) {
    shootJoin(
        QStringLiteral("team-join-signed-in"), kCode.toLower(), true,
        [](JoinScreen* s) { return s->shownState() == s->validState(); },
        [](JoinScreen* s) { s->nameField()->setText(QStringLiteral("Marta Díaz")); });
    shootJoin(QStringLiteral("team-join-signed-out"), kCode, false,
              [](JoinScreen* s) { return s->shownState() == s->validState(); });
    // No such invite exists, and the code contains tags, so the picture also shows how the screen
    // treats text that looks like markup.
    shootJoin(QStringLiteral("team-join-invalid"), QStringLiteral("<b>abc</b>"), true,
              [](JoinScreen* s) { return s->shownState() == s->invalidState(); });
    // Added only now, because the shots above need the backend's true answer. The code is the
    // valid one, so the failed state can come only from the 503.
    net.backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/invite_info"),
                         Fault::answer(503, Json{{"message", "down"}}, 1));
    shootJoin(QStringLiteral("team-join-failed"), kCode, true,
              [](JoinScreen* s) { return s->shownState() == s->failedState(); });
    // While the lookup runs there is only the loader, no text to check: light and dark are drawn and saved.
    net.backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/invite_info"), Fault::hanging(1));
    // Declared outside the block so that the screen, which uses it, is destroyed first. Only then
    // is the hanging lookup released, the database drained and the container disposed.
    auto container = joining(true);
    {
        JoinScreen screen(*container, kCode);
        screen.setAutoFillBackground(true);
        screen.resize(420, 760);
        screen.show();
        ASSERT_TRUE(runUntil([&] { return screen.shownState() == screen.loadingState(); }));
        settle(*container, &screen);
        for (const bool dark : {false, true}) {
            // The theme changes under the same open screen, so the layouts are settled again
            // before it is drawn.
            applyTheme(buildTheme(dark ? Brightness::Dark : Brightness::Light, false));
            settleLayouts();
            const QImage shot = renderAt(&screen, 2);
            // A picture of a single colour would mean that neither loader nor anything else was
            // drawn.
            EXPECT_FALSE(isOneColour(shot, 3));
            EXPECT_TRUE(shot.save(dir + (dark ? QStringLiteral("/team-join-loading-dark.png")
                                              : QStringLiteral("/team-join-loading-light.png"))));
        }
        // The theme belongs to the whole application, so it goes back to light for whatever runs
        // next.
        applyTheme(buildTheme(Brightness::Light, false));
    }
    net.backend.releaseHangingConnections();
    drainDatabase(*database);
    container->dispose();
}
