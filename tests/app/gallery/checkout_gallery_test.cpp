/*
 * Takes pictures of the checkout sheet and of the bar that follows a sale, one test per Shot. Each
 * test builds a container over a local database with a fixed cart, payment setup and dollar rate,
 * then opens the new sale screen in a window. It sets the checkout's method, cash and paid state,
 * brings up the sheet or the bar, and shoots the window in both themes. The window is destroyed
 * before the database is drained and the container disposed.
 */
#include "gallery_support.h"
#include "local_shop_gallery.h"
#include "new_sale_shop.h"

#include "app/ui/clock_animation.h"
#include "app/ui/soft_dialog.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/new_sale_screen.h"
#include "features/sales/ui/sale_undo_bar.h"
#include "features/shifts/data/shift_gate.h"
#include "support/event_loop.h"

#include <QCursor>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kUser = QStringLiteral("u-1");

// One picture and the checkout state behind it. The name goes into the output path and, with its
// dashes replaced, into the test's name; method has to be one of those in shopConfig(), and cash
// is the text for the cash field.
struct Shot {
    const char* name;
    QSize size;
    const char* method;
    const char* cash;
    // Passed on inverted: a credit sale is one where setPaid() gets false.
    bool credit = false;
    // The bar after a sale instead of the sheet.
    bool afterSale = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Shot. Without it a failing case would print the struct's raw bytes.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

Cart cartOf(const QList<Product>& products) {
    return galleryCart(products,
                       {{"p-Refresco de cola 355 ml", "3"}, {"p-Arroz", "1.5"}, {"p-Café molido 250 g", "1"}})
        .withDiscount(Decimal(80));
}

PaymentConfig shopConfig() {
    PaymentConfig config;
    config.methods = {QStringLiteral("cup_cash"), QStringLiteral("cup_transfer"), QStringLiteral("usd_cash")};
    // Keep the id and the rate in step with the currentRateProvider override in the test. At 410,
    // the 5 dollars of the "sheet-dollars" shot are worth 2050 CUP.
    config.rates = {RateInfo{QStringLiteral("USD"), Decimal(410), QStringLiteral("r-usd"),
                             QStringLiteral("manual"), std::nullopt}};
    return config;
}

class CheckoutGallery : public LocalShopGallery<Shot> {};

} // namespace

// The checkout sheet and the bar after a sale, in light and then dark after a switch at run time.
TEST_P(CheckoutGallery, LightThenDarkAtRunTime) {
    const Shot& shot = GetParam();
    const QList<Product> products = galleryShopProducts();
    await(database->setValue(kv::saleTipsDone(kUser).name(), QStringLiteral("done")));
    std::vector<Override> overrides = newSaleShop(
        database, products, std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9")));
    overrides.push_back(paymentConfigProvider.overrideWithValue(shopConfig()));
    overrides.push_back(currentRateProvider.overrideWithValue(std::optional<ExchangeRate>(ExchangeRate(
        QStringLiteral("r-usd"), Decimal(410), QStringLiteral("manual"), QDateTime::currentDateTimeUtc()))));
    // The overrides are moved into the container, so the list must be complete by this point.
    ProviderContainer container(std::move(overrides));
    {
        container.notifier(cartProvider).set(cartOf(products));
        auto window = std::make_unique<QWidget>();
        window->resize(shot.size);
        auto* screen = new NewSaleScreen(container, window.get());
        screen->setAutoFillBackground(true);
        screen->setGeometry(window->rect());
        // Keeps the pointer away from the window, so that no widget is drawn as hovered.
        QCursor::setPos(-1000, -1000);
        window->show();
        // Both the products and the cart must have reached the controller before the checkout is
        // touched.
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            QCoreApplication::processEvents();
            return screen->controller()->visibleCount() > 0 && !screen->controller()->cart().isEmpty();
        }));
        CheckoutFlow* checkout = screen->checkout();
        checkout->chooseMethod(QString::fromLatin1(shot.method));
        checkout->setCashText(QString::fromLatin1(shot.cash));
        checkout->setPaid(!shot.credit);
        QWidget* within = nullptr;
        if (shot.afterSale) {
            auto* bar =
                new SaleUndoBar(QStringLiteral("Venta N.º 12 registrada · 1.880 CUP"), {}, {}, {}, screen);
            // Moves the bar's clock to a third of its life, so it is drawn partly run down.
            bar->life()->setCurrentTime(SaleUndoBar::kLifeMs / 3);
            within = bar;
        } else {
            screen->openCheckout();
            // The sheet is dereferenced right after this, so it must exist first.
            ASSERT_TRUE(runUntil([&] { return screen->checkoutSheet() != nullptr; }));
            within = screen->checkoutSheet()->content();
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        shootLightAndDark(window.get(),
                          QStringLiteral("%1/checkout-%2").arg(dir, QString::fromLatin1(shot.name)),
                          QString::fromLatin1(shot.name), within);
        // The window goes first, then any deletions it left pending, while the container they may
        // still use is alive.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    drainDatabase(*database);
    container.dispose();
}

// The last two values are credit and afterSale, so the after-sale shots spell out false to reach
// the second.
INSTANTIATE_TEST_SUITE_P(Shots, CheckoutGallery,
                         ::testing::Values(Shot{"sheet-dollars", {1280, 860}, "usd_cash", "5"},
                                           Shot{"sheet-narrow", {420, 900}, "cup_cash", "2000", true},
                                           Shot{"after-sale", {1280, 800}, "cup_cash", "", false, true},
                                           Shot{
                                               "after-sale-narrow", {420, 860}, "cup_cash", "", false, true}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "sheet-dollars" becomes "sheet_dollars".
                             QString name = QString::fromLatin1(info.param.name);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });
