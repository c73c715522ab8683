/*
 * Takes pictures of the shop's orders, the sheet that confirms one, the catalogue settings and the
 * customer reviews. The seed adds a review and two orders to the demo shop's rows in the fake
 * backend, and single tests adjust those rows further before building a screen. Since screens load
 * asynchronously, the tests wait for a visible sign of the expected state, such as a number of
 * cards or the end of loading, before they shoot. The card counts therefore depend on the seeded
 * orders.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/catalog/data/catalog_settings_flow.h"
#include "features/catalog/data/reviews_flow.h"
#include "features/catalog/ui/catalog_screen.h"
#include "features/catalog/ui/reviews_section.h"
#include "features/orders/data/order_view.h"
#include "features/orders/data/orders_flow.h"
#include "features/orders/ui/confirm_sheet.h"
#include "features/orders/ui/order_card.h"
#include "features/orders/ui/orders_screen.h"
#include "features/products/data/product_outbox_kinds.h"
#include "support/backend/catalog_order_procedures.h"
#include "support/backend/catalog_procedures.h"
#include "support/event_loop.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The demo shop's catalogue and its orders, shot light, then dark after switching the theme at run time.
class CatalogGallery : public DemoShopGallery {
protected:
    // Has to stay above scopedClock, which is built from it and must be destroyed first. The
    // orders in seed() are dated relative to this clock.
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};

    void seed() override {
        installCatalogProcedures(net.backend);
        installCatalogOrderProcedures(net.backend);
        Json& reviews = net.backend.table(QStringLiteral("catalog_reviews"));
        // This review has markup in its text and no name, so the review pictures show how both are
        // drawn.
        reviews.push_back(Json{{"id", "r-link"},
                               {"business_id", sstr(shop.businessId)},
                               {"rating", 3},
                               {"text", "<a href='https://otra.tienda'>Mira aquí</a> también venden"},
                               {"name", nullptr},
                               {"created_at", "2026-11-25T09:00:00.000Z"}});
        // A pending order with a long name, a note and a fee; then one confirmed.
        const std::vector<QString> products = productIds();
        // Products are picked by their position in the backend table, so the demo shop must keep
        // at least six rows here. The order is placed 600 seconds before the clock's time, which
        // puts it at 14:50 UTC when the clock still stands at 15:00.
        placeCatalogOrder(
            net.backend, shop.businessId,
            NewCatalogOrder{.customerName = QStringLiteral("María de los Ángeles Fernández Ruiz"),
                            .phone = QStringLiteral("5 876 1122"),
                            .deliveryMethod = QStringLiteral("delivery"),
                            .province = QStringLiteral("La Habana"),
                            .municipality = QStringLiteral("Centro Habana"),
                            .address = QStringLiteral("San Lázaro 512, 3er piso"),
                            .receiverName = QStringLiteral("Su hijo Ernesto"),
                            .note = QStringLiteral("Llamar antes de subir, el timbre no sirve"),
                            .deliveryFee = Decimal(300),
                            .usdRate = Decimal(410),
                            .lines = {{products[5], Decimal(2)}, {products[4], Decimal::parse("1.5")}},
                            .createdAt = clock.now().addSecs(-600)});
        Json confirmed = placeCatalogOrder(net.backend, shop.businessId,
                                           NewCatalogOrder{.customerName = QStringLiteral("Pedro"),
                                                           .deliveryMethod = QStringLiteral("pickup"),
                                                           .lines = {{products[1], Decimal(3)}},
                                                           .createdAt = clock.now().addDays(-2)});
        // The Json returned above is a separate value, so changing it would not touch the backend.
        // The stored row is found by its id and its status changed there.
        for (Json& order : net.backend.table(QStringLiteral("catalog_orders")))
            if (order["id"] == confirmed["id"])
                order["status"] = "confirmed";
    }

    // Returns the ids in table order, which is what lets seed() choose products by index.
    std::vector<QString> productIds() {
        std::vector<QString> ids;
        for (const Json& product : net.backend.table(QStringLiteral("products")))
            ids.push_back(qstr(product["id"].get<std::string>()));
        return ids;
    }

    // Returns a reference to the live row, so a change through it is a change in the backend. Make
    // it before the screen loads.
    Json& business() { return net.backend.table(QStringLiteral("businesses"))[0]; }

    // The device holds the shop's products, two of them hidden from the catalogue and one with a photo.
    void showProductsOnDevice() {
        // The rows are changed before the refresh, so the device receives the edited values. Index
        // 6 means that the table needs at least seven products.
        Json& products = net.backend.table(QStringLiteral("products"));
        products[2]["show_in_catalog"] = false;
        products[6]["show_in_catalog"] = false;
        products[0]["image_url"] = "https://example.com/cola.jpg";
        await(sync->refresh(kProductsRefresh, shop.businessId));
    }

    void TearDown() override {
        net.backend.releaseHangingConnections();
        DemoShopGallery::TearDown();
    }

    // Waits until the catalogue screen shows its form and its reviews.
    void ready(CatalogScreen& screen) {
        // The order of the two checks matters: reviews() is dereferenced only once the form is
        // there, because && stops at the first false.
        ASSERT_TRUE(runUntil([&] {
            settle();
            return screen.flow()->content() == CatalogSettingsFlow::Content::Form &&
                   !screen.reviews()->flow()->isLoading();
        }));
    }
};

TEST_F(CatalogGallery, OrdersByFilter) {
    OrdersScreen screen(*container);
    // One of these three pending orders comes from seed(), the others from the demo shop's own
    // rows. Adding or removing a pending order in either place means changing this number, here
    // and in ConfirmSheet.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen.cards().size() == 3;
    }));
    shoot(QStringLiteral("orders-pending-narrow"), &screen, {440, 2200});
    shoot(QStringLiteral("orders-pending-wide"), &screen, {1100, 1500});
    screen.flow()->setFilter(order_status::confirmed);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen.cards().size() == 1;
    }));
    shoot(QStringLiteral("orders-confirmed"), &screen, {440, 900});
    screen.flow()->setFilter(order_status::cancelled);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen.cards().size() == 1;
    }));
    shoot(QStringLiteral("orders-cancelled"), &screen, {440, 900});
    // The rows change behind the screen's back, so the list has to be fetched again. With every
    // order cancelled, the pending filter then has nothing to show and the empty state appears.
    for (Json& order : net.backend.table(QStringLiteral("catalog_orders")))
        order["status"] = "cancelled";
    screen.flow()->setFilter(order_status::pending);
    screen.flow()->refresh();
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen.emptyList() != nullptr;
    }));
    shoot(QStringLiteral("orders-empty"), &screen, {440, 900});
}

TEST_F(CatalogGallery, OrdersWithoutTheServer) {
    // The fault is set before the screen is built, so that its first request for the orders
    // already meets it.
    net.backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"), Fault::dropped());
    OrdersScreen screen(*container);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen.flow()->content() == OrdersFlow::Content::Error;
    }));
    shoot(QStringLiteral("orders-offline"), &screen, {440, 700});
}

TEST_F(CatalogGallery, ConfirmSheet) {
    // Written before the sheet opens. The "eur" entry also serves as the marker that the wait
    // below looks for.
    for (Json& row : net.backend.table(QStringLiteral("businesses")))
        row["settings"]["payment_methods"] = Json::array({"cup_cash", "cup_transfer", "usd_cash", "eur"});
    OrdersScreen screen(*container);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen.cards().size() == 3;
    }));
    // The sheet is opened over a screen that is already visible at the size of the shot, with its
    // own background filled in.
    screen.setAutoFillBackground(true);
    screen.resize(480, 900);
    screen.show();
    // Index 0 is valid because the wait above has seen three cards.
    SoftDialog* sheet = openConfirmSheet(&screen, *container, screen.cards()[0]->order());
    // The sheet fills in after it opens. Its content is looked up again on each round and may be
    // null at first; the "eur" chip shows that the payment methods set above have reached it.
    ASSERT_TRUE(runUntil([&] {
        settle();
        auto* content = sheet->findChild<ConfirmSheet*>();
        return content && content->methodChip(QStringLiteral("eur")) != nullptr;
    }));
    shoot(QStringLiteral("orders-confirm-sheet"), &screen, {480, 900}, sheet);
    sheet->pop();
    // Runs the pending deletions now, before the screen and its container go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CatalogGallery, CatalogNotPublished) {
    showProductsOnDevice();
    CatalogScreen screen(*container);
    ready(screen);
    shoot(QStringLiteral("catalog-unpublished-narrow"), &screen, {440, 2400});
}

TEST_F(CatalogGallery, CatalogPublishedAndHidden) {
    // update() overwrites or adds just these keys and leaves the rest of the row as it was. The
    // catalogue is enabled and hidden by moderation at once, the combination this picture is
    // about.
    business().update(Json{{"catalog_enabled", true},
                           {"catalog_slug", "bodega-la-esquina"},
                           {"catalog_phone", "+53 5123 4567"},
                           {"catalog_note", "Entregas en La Habana de lunes a sábado"},
                           {"moderation_status", "hidden"},
                           {"moderation_note", "Hay fotos que no son de productos."}});
    showProductsOnDevice();
    CatalogScreen screen(*container);
    ready(screen);
    shoot(QStringLiteral("catalog-published-narrow"), &screen, {440, 2500});
    shoot(QStringLiteral("catalog-published-wide"), &screen, {1100, 2300});
}

TEST_F(CatalogGallery, ReviewsWithMore) {
    Json& reviews = net.backend.table(QStringLiteral("catalog_reviews"));
    // The remainders mix the cases. Ratings run from 1 to 5: day 1 gives 2, day 4 gives 5, day 5
    // gives 1. Every third day has no text and every even day no name, so days 6 and 12 have
    // neither. Days below 10 get a leading zero to keep the date valid, and the last one falls
    // before the fixture's clock.
    for (int day = 1; day <= 12; ++day)
        reviews.push_back(Json{{"id", "r-" + std::to_string(day)},
                               {"business_id", sstr(shop.businessId)},
                               {"rating", 1 + day % 5},
                               {"text", day % 3 ? Json("Muy buena atención y todo fresco.") : Json(nullptr)},
                               {"name", day % 2 ? Json("Clienta " + std::to_string(day)) : Json(nullptr)},
                               {"created_at", "2026-12-" + std::string(day < 10 ? "0" : "") +
                                                  std::to_string(day) + "T10:00:00.000Z"}});
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    auto* section = new ReviewsSection(*container);
    column->addWidget(section);
    // The stretch takes up the spare height of the page, so the section stays at the top.
    column->addStretch(1);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return !section->flow()->isLoading();
    }));
    shoot(QStringLiteral("catalog-reviews"), &page, {440, 1400});
}

} // namespace
