/*
 * Follows one day's takings from the server to the home screen and back through a sale made at the
 * counter. The fixture seeds the test backend and the device's database file before the
 * application starts; the test then signs in, reads the today card, sells a product and expects
 * the home figures to grow. Steps that depend on background work are waited for with waitFor(),
 * which also flushes the container's pending changes.
 */
#include "app_road.h"

#include "app/ui/icon_button.h"
#include "app/ui/soft_dialog.h"
#include "core/money/money.h"
#include "features/dashboard/ui/dashboard_bodies.h"
#include "features/dashboard/ui/dashboard_parts.h"
#include "features/dashboard/ui/hero_card.h"
#include "features/products/data/product_refresh.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/ui/checkout_sheet.h"
#include "features/sales/ui/new_sale_screen.h"
#include "features/sales/ui/sale_search_field.h"
#include "support/backend/catalog_order_procedures.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/report_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/first_run_done.h"

#include <QApplication>

using namespace verallo;
using namespace verallo::test;

namespace {

// The shop's owner at the home screen, through the real root, screens, session and database over the test
// backend.
class DashboardRoad : public AppRoad {
protected:
    // Seeding and signing in share these, so the account typed at the login is the one the backend
    // knows.
    static inline const QString kEmail = QStringLiteral("duena@verallo.test");
    static inline const QString kPassword = QStringLiteral("clave segura 1");

    DashboardRoad() {
        // Comes first because the device records below are stored under the seeded user's id.
        shop = seedDemoShop(net.backend, kEmail, kPassword);
        installOutboxProcedures(net.backend);
        installProductProcedures(net.backend);
        installReportProcedures(net.backend);
        installCatalogOrderProcedures(net.backend);
        // What a user who has been here before has on the device: the first run and the sale tips seen.
        AppDatabase database(dataDir.filePath(QStringLiteral("verallo.sqlite")));
        markFirstRunDone(database, shop.userId);
        await(database.setValue(kv::saleTipsDone(shop.userId).name(), QStringLiteral("done")));
        // Closed here so that start() later opens the same file with no other connection to it.
        await(database.close());
    }

    // Null after a failed wait, so callers assert on the result before using it.
    DashboardScreen* home() {
        DashboardScreen* screen = reach<DashboardScreen>(QStringLiteral("/inicio"));
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // What the today card says, once it says it.
    HeroCard* heroOnceRead(DashboardScreen* screen) {
        // The wait is on the data, not on visibility: the card belongs to the narrow body, so the
        // window must be narrow for the user to see it.
        EXPECT_TRUE(waitFor([&] { return screen->flow()->view().today == DashboardView::Today::Data; }));
        return screen->narrowBody()->hero();
    }

    DemoShop shop;
};

// The day starts with one sale of 2 × 100 = 200, made an hour before the fixed clock's 15:00 UTC.
// One cola sold at the counter must then bring the home to 2 sales and 200 plus the cola's price.
TEST_F(DashboardRoad, AfterSigningInTheHomeShowsTodayAndASaleJoinsItWithinOneRefresh) {
    // A sale of this morning already on the server.
    addRecordedSale(net.backend,
                    RecordedSale{.businessId = shop.businessId,
                                 .number = 1,
                                 .soldAt = clock.now().addSecs(-3600),
                                 .soldBy = shop.userId,
                                 .lines = {{QStringLiteral("Arroz"), Decimal(2), Decimal(100), 0, {}}}});
    start(net.client.get());
    LoginScreen* login = openedLogin();
    ASSERT_NE(login, nullptr);
    type(login->emailField(), kEmail);
    type(login->passwordField(), kPassword);
    click(button(login, QStringLiteral("Entrar")));

    DashboardScreen* screen = home();
    ASSERT_NE(screen, nullptr);
    // Narrow enough for the body that holds the today card. The layout is waited for, as it need
    // not have switched when resize() returns.
    app->resize(420, 900);
    ASSERT_TRUE(waitFor([&] { return !screen->isWide(); }));
    HeroCard* hero = heroOnceRead(screen);
    ASSERT_TRUE(waitFor([&] { return hero->isVisible() && hero->values().count == 1; }));
    EXPECT_EQ(hero->sentence(), QStringLiteral("Vendiste ") + Money::cup(Decimal(200)));

    // The sale, at the counter, over the products the device holds (this road runs no sync passes of its
    // own, which would bring them).
    await(refreshProducts(*container->read(databaseProvider), *net.client, shop.businessId));
    app->resize(1280, 800);
    container->read(routerProvider)->go(QStringLiteral("/venta"));
    NewSaleScreen* sale = reach<NewSaleScreen>(QStringLiteral("/venta"));
    ASSERT_NE(sale, nullptr);
    // The search can match just what the screen has loaded, so typing waits until all 7 products
    // are there.
    ASSERT_TRUE(waitFor([&] { return sale->controller()->visibleCount() == 7; }));
    sale->searchField()->setFocus();
    QTest::keyClicks(sale->searchField(), QStringLiteral("Refresco de cola"));
    // Enter puts the product found into the sale, and Ctrl+Enter then opens the checkout.
    QTest::keyClick(sale->searchField(), Qt::Key_Return);
    QTest::keyClick(sale->searchField(), Qt::Key_Return, Qt::ControlModifier);
    CheckoutSheet* checkout = nullptr;
    ASSERT_TRUE(waitFor([&] {
        SoftDialog* open = sale->checkoutSheet();
        checkout = open ? open->findChild<CheckoutSheet*>() : nullptr;
        return checkout != nullptr;
    }));
    // Read from the backend's own table, so the expected total follows the seeded price.
    const Decimal cola = Money::parse(net.backend.table(QStringLiteral("products"))[kCola]["price_cup"]);
    click(checkout->confirmButton());
    // The second row shows that the sale has reached the server; before that, a refresh of the
    // home could still read the old figures.
    ASSERT_TRUE(waitFor([&] { return net.backend.table(QStringLiteral("sales")).size() == 2; }));

    // Back home: the figures follow by themselves or, at the latest, after one refresh.
    container->read(routerProvider)->go(QStringLiteral("/inicio"));
    // Looked up again, since the earlier pointer need not be the screen shown after navigating
    // away and back.
    screen = home();
    ASSERT_NE(screen, nullptr);
    // Fetches the view anew on each call, and needs count and total together so that a
    // half-updated view does not pass.
    const auto followed = [&] {
        const DashboardView& view = screen->flow()->view();
        return view.count == 2 && view.totalText == Money::cup(Decimal(200) + cola);
    };
    // Figures that follow by themselves are enough; only when that wait runs out is the refresh
    // button clicked, once, and the same condition must then hold.
    if (!waitFor(followed)) {
        QApplication::setActiveWindow(app.get());
        screen->wideBody()->refreshButton()->click();
        EXPECT_TRUE(waitFor(followed));
    }
    // The wide body's first metric is the number of sales and its second the total, checked here
    // as displayed text and not just in the view's data.
    EXPECT_EQ(screen->wideBody()->metrics()[0]->value(), QStringLiteral("2"));
    EXPECT_EQ(screen->wideBody()->metrics()[1]->value(), Money::cup(Decimal(200) + cola));
}

} // namespace
