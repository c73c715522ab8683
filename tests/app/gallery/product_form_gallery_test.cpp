/*
 * Draws the product form, its unit picker, its scanner fallback and its discount section, and the
 * cost history and cost method screens. The fixture enriches the first demo product on the
 * backend, then a products refresh syncs it before any screen opens. Tests put a screen in a stack
 * window, drive its flow object as a user would, wait for the state they want and then shoot it in
 * both themes. The tests on an existing product all take row 0 of the products table, the row that
 * seed() changed.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "support/contrast.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_providers.h"
#include "features/products/ui/cost_history_screen.h"
#include "features/products/ui/cost_method_flow.h"
#include "features/products/ui/cost_method_screen.h"
#include "features/products/ui/product_discount_section.h"
#include "features/products/ui/product_form_screen.h"
#include "features/products/ui/product_price_tiers_section.h"
#include "features/products/ui/unit_picker.h"
#include "features/scanner/ui/scanner_page.h"
#include "support/backend/barcode_procedures.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/event_loop.h"
#include "support/test_client.h"
#include "support/test_window.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Both the product row and the cache entry use this exact string; if they differed, the form would
// look for a photo the cache does not hold.
const QString kPhoto = QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/productos/demo/cola.jpg");

// The background fill has to cover the whole image, because a new QImage starts with undefined
// pixels. The red body is centred: 120 + 120 + 120 across and 60 + 240 + 60 down both make 360.
QImage colaPhoto() {
    QImage image(360, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), QColor(0xF2, 0xEE, 0xE8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xB7, 0x1C, 0x1C));
    painter.drawRoundedRect(QRectF(120, 60, 120, 240), 24, 24);
    painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
    painter.drawRect(QRectF(120, 150, 120, 40));
    return image;
}

// The product form over the demo shop, new and editing, narrow and wide; each shot is taken light, then dark
// after switching the theme at run time with the form still up, and the dark shot's texts must read.
class ProductFormGallery : public DemoShopGallery {
protected:
    // Uses the cache member of this class, so it can only be called once the fixture is fully
    // constructed, not from a base constructor. The rows have to be ready before SetUp refreshes
    // the products.
    void seed() override {
        installBarcodeProcedures(net.backend);
        seedDemoRates(net.backend, shop);
        // A reference, so the edits below land in the stored row itself.
        Json& cola = net.backend.table(QStringLiteral("products"))[0];
        cola["image_url"] = sstr(kPhoto);
        cola["pack_size"] = 24;
        // One price tier: from 12 units on, each costs 170.
        cola["price_tiers"] = Json::parse(R"([{"min_quantity": 12, "unit_price_cup": 170}])");
        // The price is held in dollars as 0.45, while the cost is in CUP and carries no amount in
        // this row.
        net.backend.table(QStringLiteral("product_fx"))
            .push_back(Json{{"business_id", sstr(shop.businessId)},
                            {"product_id", cola["id"]},
                            {"price_currency", "USD"},
                            {"cost_currency", "CUP"},
                            {"price_amount", 0.45},
                            {"cost_amount", nullptr}});
        // With the photo already in memory, the shots do not depend on a download.
        cache->insert(kPhoto, 3 * 112, colaPhoto());
    }
    std::vector<Override> moreOverrides() override {
        return {productImageCacheProvider.overrideWithValue(cache)};
    }

    void SetUp() override {
        DemoShopGallery::SetUp();
        // Runs after the base set-up, so that it picks up the product as seeded, with its photo,
        // pack size and tier.
        await(sync->refresh(kProductsRefresh, shop.businessId));
    }

    static void settle() {
        // Handling one event can post others, so a few passes are made. The number is fixed: this
        // does not wait for any condition, and callers that need one use runUntil first.
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }

    // Opens the form as a child of the window, which therefore deletes it. An empty id means a new
    // product, and the wait then skips the last part. For an existing one the product must be
    // loaded and its cost filled in, or the shot could show a blank cost. A failed wait is
    // reported but the form is still returned.
    ProductFormScreen* open(QWidget* window, std::optional<QString> id) {
        auto* form = new ProductFormScreen(*container, id,
                                           ProductFormNavigation{[] {}, [](const QString&) {}}, window);
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return form->flow()->fxReady() && container->read(paymentConfigProvider).hasValue() &&
                   (!id || (form->flow()->isLoaded() && !form->flow()->text(FormField::Cost).isEmpty()));
        }));
        return form;
    }

    // Pass the dialog as the last argument when one lies over the page, so that it is handed on
    // along with the window.
    void shoot(const QString& name, QWidget* window, QWidget* within = nullptr) {
        shootLightAndDark(window, QStringLiteral("%1/product-form-%2").arg(dir, name), name, within);
    }

    ScopedReduceMotion still{true};
    // Shared with the container through moreOverrides, so what seed() inserts is what the form
    // finds.
    std::shared_ptr<ProductImageCache> cache =
        std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
};

} // namespace

TEST_F(ProductFormGallery, NewProductNarrowAndWide) {
    for (const QSize size : {QSize(420, 1560), QSize(1180, 1560)}) {
        // A new window for each size, so the form of the previous round, its child, is gone along
        // with what was typed in it.
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        ProductFormScreen* form = open(&window, std::nullopt);
        form->resize(size);
        window.show();
        form->flow()->setText(FormField::Name, QStringLiteral("Tomate triturado"));
        // The price is typed both before and after the switch to dollars. Whatever the switch does
        // to the first text, the shot ends with 2.50.
        form->flow()->setText(FormField::Price, QStringLiteral("2.50"));
        form->flow()->chooseCurrency(FormField::Price, QStringLiteral("USD"));
        form->flow()->setText(FormField::Price, QStringLiteral("2.50"));
        form->flow()->setText(FormField::Sku, QStringLiteral("7501000000107"));
        form->flow()->setText(FormField::InitialStock, QStringLiteral("24"));
        // Awaited, so the answer for the code typed above is in before the save and the shot.
        await(form->flow()->lookup(QStringLiteral("7501000000107")));
        form->flow()->setMoreOpen(true);
        // What the save shows when something is missing: the cost is required with a price in dollars.
        await(form->flow()->save());
        // There may be no bar manager for this window, hence the check. The current message is
        // closed so that it does not cover the form.
        MessageBarManager* bars = MessageBarManager::forContext(&window);
        if (bars)
            bars->closeCurrent();
        // The width picks the name: 420 is below 760 and gives "narrow", 1180 gives "wide".
        shoot(size.width() < 760 ? QStringLiteral("new-narrow") : QStringLiteral("new-wide"), &window);
    }
}

TEST_F(ProductFormGallery, ExistingProductNarrowAndWide) {
    const QString id = qstr(net.backend.table(QStringLiteral("products"))[0]["id"].get<std::string>());
    for (const QSize size : {QSize(420, 1760), QSize(1180, 1760)}) {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        ProductFormScreen* form = open(&window, id);
        form->resize(size);
        window.show();
        form->flow()->setMoreOpen(true);
        ASSERT_NE(form->tiersSection(), nullptr);
        // The tiers have a load state of their own, apart from the form's, so open() returning
        // does not mean they are in.
        ASSERT_TRUE(runUntil([&] {
            return form->tiersSection()->loadState() == ProductPriceTiersSection::LoadState::Loaded;
        }));
        shoot(size.width() < 760 ? QStringLiteral("edit-narrow") : QStringLiteral("edit-wide"), &window);
    }
}

TEST_F(ProductFormGallery, UnitPickerAndScanner) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(420, 860);
    window.show();
    // Started without awaiting: the picker finishes only when its sheet closes, and the test has
    // to act on the sheet in the meantime.
    auto unit = SharedFuture<std::optional<QString>>::start(showUnitPicker(&window, QStringLiteral("lb")));
    ASSERT_TRUE(runUntil([&] { return window.findChild<UnitSheet*>() != nullptr; }));
    shoot(QStringLiteral("unit-picker"), &window, window.findChild<UnitSheet*>());
    // No unit matches this text, which brings up the empty result of the search.
    window.findChild<UnitSheet*>()->searchField()->setText(QStringLiteral("zzz"));
    shoot(QStringLiteral("unit-picker-none"), &window, window.findChild<UnitSheet*>());
    window.findChild<SoftDialog*>()->pop();
    // The picker must have finished before its objects are deleted. The deletion is then forced,
    // so that the search for the next dialog cannot find the old one.
    ASSERT_TRUE(runUntil([&] { return unit.isReady(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a camera the scanner goes straight to typing the code.
    auto code = SharedFuture<std::optional<QString>>::start(scanBarcode(&window, *container));
    SoftDialog* typing = nullptr;
    // The assignment inside the condition is meant: it keeps the dialog that ended the wait, and
    // the readability check below is given that dialog.
    ASSERT_TRUE(runUntil([&] { return (typing = topDialog(&window)) != nullptr; }));
    EXPECT_EQ(window.findChild<ScannerPage*>(), nullptr);
    settle();
    const QImage shot = renderAt(&window, 2);
    EXPECT_TRUE(shot.save(QStringLiteral("%1/product-form-scanner.png").arg(dir)));
    EXPECT_GT(expectReadableTexts(&window, shot, QStringLiteral("scanner"), typing), 0);
    // A dialog stays among the window's children while it closes, so those already closing are
    // skipped and none is popped twice. The list is a copy, so popping does not upset the loop.
    for (SoftDialog* open : window.findChildren<SoftDialog*>())
        if (!open->isClosing())
            open->pop();
    ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
}

TEST_F(ProductFormGallery, DiscountSectionOpen) {
    const QString id = qstr(net.backend.table(QStringLiteral("products"))[0]["id"].get<std::string>());
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(420, 2100);
    ProductFormScreen* form = open(&window, id);
    form->resize(window.size());
    window.show();
    form->flow()->setMoreOpen(true);
    ASSERT_TRUE(runUntil([&] { return form->discountSection() != nullptr; }));
    ProductDiscountSection* section = form->discountSection();
    section->toggle();
    section->flow()->setValueText(QStringLiteral("15"));
    // Counted from the first day the section allows, so the choice stays valid whatever date the
    // clock gives.
    section->flow()->setLastDay(section->flow()->firstPickableDay().addDays(20));
    settle();
    ASSERT_NE(section->finalLine(), nullptr);
    // Tests visibility relative to the section, so a final line hidden inside it fails even though
    // the object exists.
    EXPECT_TRUE(section->finalLine()->isVisibleTo(section));
    shoot(QStringLiteral("discount-open"), &window);
}

TEST_F(ProductFormGallery, CostHistoryAndCostMethod) {
    // The purchases have to be there before the history screen opens, as the wait below is for its
    // list state.
    seedDemoPurchases(net.backend, 1);
    const QString id = qstr(net.backend.table(QStringLiteral("products"))[0]["id"].get<std::string>());
    for (const QSize size : {QSize(420, 1500), QSize(1000, 1300)}) {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        auto* screen = new CostHistoryScreen(
            *container, id, QStringLiteral("Refresco de cola 355 ml"), [] {}, &window);
        screen->resize(size);
        window.show();
        ASSERT_TRUE(runUntil([&] { return screen->shownState() == QLatin1String("list"); }));
        settle();
        // Calls the helper directly instead of shoot(), which would put "product-form-" in front
        // of the file name.
        shootLightAndDark(
            &window, QStringLiteral("%1/cost-history-%2").arg(dir, size.width() < 760 ? "narrow" : "wide"),
            QStringLiteral("cost history"));
    }
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(420, 760);
    auto* method = new CostMethodScreen(*container, &window);
    method->resize(window.size());
    window.show();
    // The shot waits until the flow knows the user is an admin, so that it does not show the
    // screen as it was before the role arrived.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return method->flow()->isAdmin();
    }));
    settle();
    shootLightAndDark(&window, QStringLiteral("%1/cost-method").arg(dir), QStringLiteral("cost method"));
}
