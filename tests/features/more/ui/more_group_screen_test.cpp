/*
 * Runs the group pages inside the real router and shell, over the test backend. Each test first
 * joins the business with a role, then opens the hub and goes on from there to a page, because the
 * hub must lie underneath for going back to work. Screens and providers answer later, so the tests
 * wait for a condition before they read a widget. The last test collects the routes that the hub's
 * data functions name and opens every one of them.
 */
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "features/more/data/hub_board.h"
#include "features/more/data/more_search.h"
#include "features/more/ui/coming_soon_screen.h"
#include "features/more/ui/hub_board_card.h"

#include "app/ui/hub_page_bar.h"
#include "app/ui/tour_target.h"
#include "features/more/ui/more_group_screen.h"
#include "hub_fixture.h"
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;

namespace {

class MoreGroupScreenTest : public HubTest {
protected:
    // Call joinAs first, since opening the hub waits for the membership. The screen is looked up
    // again after settling, so the result is the page shown at the end. It is null when another
    // kind of screen is there, which callers must check.
    template <typename T> T* openAt(const QString& location) {
        openHub({420, 800});
        router().push(location);
        EXPECT_TRUE(waitFor([&] { return qobject_cast<T*>(router().currentScreen()) != nullptr; }));
        settle();
        return qobject_cast<T*>(router().currentScreen());
    }

    // Gives "none" when the page has no such list, which keeps a missing list apart from one that
    // is there without visible rows.
    static QString section(QWidget* page, const char* name) {
        auto* list = page->findChild<QWidget*>(QString::fromLatin1(name));
        return list ? titles(rows(list)) : QStringLiteral("none");
    }
};

TEST_F(MoreGroupScreenTest, AdminSeesMainAndFurtherEntries) {
    joinAs("admin");
    auto* page = openAt<MoreGroupScreen>(u("/mas/grupo/negocio"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bar()->title(), u("Mi negocio"));
    EXPECT_EQ(section(page, "mainEntries"),
              u("Inventario | Me llegó mercancía | Catálogo en línea | Pedidos del catálogo"));
    EXPECT_EQ(
        section(page, "furtherEntries"),
        u("Conteo físico | Productos perdidos o vencidos | Qué precios subir si sube el dólar | Cómo se "
          "calcula tu costo | Personalizar negocio | Asistente del negocio"));
    for (MenuRow* each : rows(page))
        EXPECT_FALSE(each->isCompact());
    // The guided tour points at the catalogue row.
    EXPECT_EQ(TourTarget::target(u("more.catalogo")), row(page, u("Catálogo en línea")));
}

TEST_F(MoreGroupScreenTest, SellerPagesListWhatTheRoleAllows) {
    joinAs("seller");
    auto* money = openAt<MoreGroupScreen>(u("/mas/grupo/dinero"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->bar()->title(), u("Dinero y caja"));
    EXPECT_EQ(section(money, "mainEntries"),
              u("Turno y caja | Mi salario | Tasa de cambio | Ventas sin enviar"));
    EXPECT_EQ(section(money, "furtherEntries"), u("none"));
    // A seller who types the team page's address reads it; every screen behind it checks its own rights.
    router().push(u("/mas/grupo/equipo"));
    // The money page is a MoreGroupScreen as well, so waiting for the type alone would end at once
    // with the old page. Waiting for a different pointer avoids that, but it also ends on a null
    // cast, hence the check that follows.
    ASSERT_TRUE(waitFor([&] { return qobject_cast<MoreGroupScreen*>(router().currentScreen()) != money; }));
    auto* team = qobject_cast<MoreGroupScreen*>(router().currentScreen());
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(section(team, "furtherEntries"), u("Alertas del equipo"));
}

TEST_F(MoreGroupScreenTest, AnUnknownGroupNoLongerExists) {
    joinAs("admin");
    auto* page = openAt<MoreGroupScreen>(u("/mas/grupo/xyz"));
    ASSERT_NE(page, nullptr);
    // An unknown id has no title of its own, so the bar falls back to the title of the first
    // group, and the message takes the place of the rows.
    EXPECT_EQ(page->bar()->title(), u("Mi negocio"));
    auto* empty = qobject_cast<EmptyState*>(page->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), u("Esta sección ya no existe."));
    EXPECT_TRUE(rows(page).isEmpty());
}

TEST_F(MoreGroupScreenTest, BackReturnsToTheHub) {
    joinAs("admin");
    auto* page = openAt<MoreGroupScreen>(u("/mas/grupo/clientes"));
    ASSERT_NE(page, nullptr);
    tap(page->bar()->backButton());
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas"); }));
    EXPECT_NE(hub(), nullptr);
}

TEST_F(MoreGroupScreenTest, OrdersBadgeShowsThePendingCount) {
    struct Case {
        const char* role;
        int orders;
        const char* badge;
    };
    // The table also holds a confirmed order and one of another business in both passes. So 12
    // pending orders must show "12" and not "14", and 0 must show no badge although two rows
    // exist.
    for (const Case& row : {Case{"admin", 12, "12"}, Case{"admin", 0, ""}}) {
        SCOPED_TRACE(row.orders);
        joinAs(row.role);
        addOrders(row.orders);
        // The home screen of the shell watches the count as well, so it outlives this page: the orders
        // changed, and what follows every change of an order reads it again.
        refreshOrders(*container);
        auto* page = openAt<MoreGroupScreen>(u("/mas/grupo/negocio"));
        ASSERT_NE(page, nullptr);
        // Qualified because the loop variable has the same name and hides the fixture's function.
        MenuRow* orders = HubTest::row(page, u("Pedidos del catálogo"));
        ASSERT_NE(orders, nullptr);
        EXPECT_TRUE(waitFor([&] { return orders->badgeText() == u(row.badge); }));
        router().pop();
        // Delivers pending deletions now, so that a page waiting to be deleted does not live on
        // into the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MoreGroupScreenTest, BoardCardOpensItsGroupPage) {
    joinAs("admin");
    Router& shown = router();
    shown.resize(1400, 900);
    shown.show();
    ASSERT_TRUE(waitFor([&] { return container->read(membershipProvider).hasValue(); }));
    shown.go(u("/mas"));
    // Asks for the wide layout and not just for a hub, since the card is looked up in its content
    // right after. The hub is tested first because another screen may still be current.
    ASSERT_TRUE(waitFor([&] { return hub() && hub()->isWide(); }));
    settle();
    auto* card = hub()->content()->findChild<HubBoardCard*>(QStringLiteral("boardCard:negocio"));
    ASSERT_NE(card, nullptr);
    // The button is expected because negocio has further entries for an administrator.
    ASSERT_NE(card->moreButton(), nullptr);
    tap(card->moreButton());
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/grupo/negocio"); }));
}

TEST_F(MoreGroupScreenTest, ComingSoonNamesItsModule) {
    joinAs("admin");
    // The module name travels percent-encoded in the path: %20 is a blank, and %C3%AD are the two
    // UTF-8 bytes of í. The title must come out decoded as "Recetas del día".
    auto* page = openAt<ComingSoonScreen>(u("/mas/pronto/Recetas%20del%20d%C3%ADa"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bar()->title(), u("Recetas del día"));
    auto* empty = qobject_cast<EmptyState*>(page->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), u("Este módulo aún no está implementado."));
    tap(page->bar()->backButton());
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas"); }));
}

// Every place the hub, its groups and its search lead to is a page of the route table, and a page the user
// can leave again.
TEST_F(MoreGroupScreenTest, EveryEntryOpensAPageOfTheRouteTable) {
    joinAs("admin");
    openHub({420, 800});
    QStringList routes;
    // An administrator with shifts and a receiver together bring in rows that only one of them
    // has. The signed-in user stays an administrator throughout.
    for (const HubAccess& access : {HubAccess{true, false, true}, HubAccess{false, true, false}}) {
        for (const MenuEntry& entry : essentials(access) + hubGroupRows(access))
            routes << entry.route;
        for (const auto& [id, title] : hubGroups()) {
            const GroupEntries entries = groupEntries(id, access);
            for (const MenuEntry& entry : entries.main + entries.further)
                routes << entry.route;
        }
    }
    for (const MoreEntry& entry : moreEntries())
        routes << entry.route;
    // Many routes turn up for both roles and again in the search list, so each is opened once.
    routes.removeDuplicates();
    for (const QString& route : routes) {
        SCOPED_TRACE(route.toStdString());
        router().push(route);
        // The location must equal the route that was pushed, so a redirect to another page fails
        // here. The trace above names the route, as a failed assertion ends the whole loop.
        ASSERT_TRUE(waitFor([&] { return router().currentLocation() == route; }));
        QWidget* page = router().currentScreen();
        ASSERT_NE(page, nullptr);
        EXPECT_NE(page->objectName(), u("routerErrorPage"));
        EXPECT_TRUE(router().canPop());
        router().pop();
        // Waits until the hub is current again, so that every route is pushed from the same place.
        ASSERT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas"); }));
    }
}

} // namespace
