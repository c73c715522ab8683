/*
 * Renders the goods receiving screen in three states: filled with lines in several currencies,
 * empty, and with the product picker open. No backend takes part: `containerFor` answers rates,
 * costs and suppliers with fixed values, and the fixture's temporary database holds the draft.
 * Each test builds a container, puts a screen over it, lets both settle and shoots the result in
 * light and dark. The screen has to go before its container is disposed of, since it is built over
 * a reference to it.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/inventory/inventory_keys.h"
#include "features/inventory/ui/receive_goods_screen.h"
#include "features/parties/data/suppliers_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Fixed instant for the fixture's fake clock, so that whatever reads that clock gives the same
// dates in the pictures on every run.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);

class ReceiveGallery : public ScreenGallery {
protected:
    ReceiveGallery() : ScreenGallery(kNow) {}

    // Builds a fresh administrator's container for `products`, with a known cost for each of them.
    // The picture tests set their new costs against these, so a change to the rates or the cost
    // ratio here changes what the notices in the pictures say.
    std::unique_ptr<ProviderContainer> containerFor(const QList<Product>& products) {
        PaymentConfig config;
        config.rates = {RateInfo{QStringLiteral("USD"), Decimal(300), QStringLiteral("r-usd"),
                                 QStringLiteral("auto"), std::nullopt},
                        RateInfo{QStringLiteral("EUR"), Decimal(330), QStringLiteral("r-eur"),
                                 QStringLiteral("manual"), std::nullopt}};
        std::map<QString, Decimal> costs;
        // Three quarters of the sale price, multiplied before dividing: a price of 200 gives 600
        // and then a cost of 150.
        for (const Product& product : products)
            costs[product.id()] = product.row().priceCup * Decimal(3) / Decimal(4);
        return containerOver(
            true, {
                      productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
                      productCostsProvider.overrideWithValue(costs),
                      costMethodProvider.overrideWithValue(QStringLiteral("average")),
                      paymentConfigProvider.overrideWithValue(config),
                      currentRateProvider.overrideWithValue(std::optional<ExchangeRate>()),
                      suppliersProvider.overrideWithValue(QList<Supplier>{}),
                  });
    }
};

} // namespace

// Three lines in CUP, USD and EUR, one dearer than before with its suggestion and the new average cost, and a
// supplier with part paid.
TEST_F(ReceiveGallery, LinesInSeveralCurrenciesWithTheNotice) {
    const QList<Product> products = galleryShopProducts();
    for (const QSize size : {QSize(420, 2400), QSize(1000, 2100)}) {
        // The database outlives the container, so what the first size wrote is still there for the
        // second, while the provider state starts anew.
        auto container = containerFor(products);
        // Each shot starts without the draft the one before left on closing.
        await(kv::receiveGoodsDraft(QStringLiteral("biz-1")).write(*database, QString()));
        auto screen = std::make_unique<ReceiveGoodsScreen>(*container);
        screen->setAutoFillBackground(true);
        screen->resize(size);
        screen->show();
        settle(*container);
        ReceiveGoodsFlow* flow = screen->flow();
        // The flow restores its draft asynchronously; lines are added only after that, so the
        // restore and the filling do not overlap.
        ASSERT_TRUE(runUntil([&] { return flow->isRestored(); }));
        ASSERT_TRUE(await(flow->addLine(products[1])));
        ASSERT_TRUE(await(flow->addLine(products[0])));
        ASSERT_TRUE(await(flow->addLine(products[7])));
        // Refresco: 20 % dearer than before, in CUP.
        flow->setQuantity(0, QStringLiteral("24"));
        // The known cost is 3/4 of the price and this one is 9/10, which makes the 20 %: at a
        // price of 100 the cost goes from 75 to 90, and 90 / 75 = 1.2.
        flow->setCost(0, Money::amount(products[1].row().priceCup * Decimal(9) / Decimal(10)));
        // Café: paid in dollars, a little cheaper.
        flow->setQuantity(1, QStringLiteral("10"));
        flow->setCurrency(1, QStringLiteral("USD"));
        // Typed with a decimal comma. At the rate of 300 from `containerFor` it stands for 450
        // CUP.
        flow->setCost(1, QStringLiteral("1,5"));
        // Cerveza: in euros, below the sale price.
        flow->setQuantity(2, QStringLiteral("48"));
        flow->setCurrency(2, QStringLiteral("EUR"));
        flow->setCost(2, QStringLiteral("1"));
        flow->setSupplier(SupplierChoice{QStringLiteral("s-habana"), QStringLiteral("Distribuidora Habana")});
        flow->setPaid(QStringLiteral("5000"));
        flow->setNotes(QStringLiteral("Factura 123"));
        settle(*container);
        const QString name = size.width() < 600 ? QStringLiteral("receive-goods-narrow")
                                                : QStringLiteral("receive-goods-wide");
        shootLightAndDark(screen.get(), dir + QLatin1Char('/') + name, name);
        // Closing the screen may still write its draft, so the container stays alive through one
        // more settle before it is disposed of.
        screen.reset();
        settle(*container);
        container->dispose();
    }
}

TEST_F(ReceiveGallery, Empty) {
    auto container = containerFor(galleryShopProducts());
    {
        // The inner block destroys the screen before the settle and the dispose that follow it.
        auto screen = std::make_unique<ReceiveGoodsScreen>(*container);
        screen->setAutoFillBackground(true);
        screen->resize(420, 800);
        screen->show();
        settle(*container);
        shootLightAndDark(screen.get(), dir + QStringLiteral("/receive-goods-empty"),
                          QStringLiteral("receive-goods-empty"));
    }
    settle(*container);
    container->dispose();
}

TEST_F(ReceiveGallery, ProductPicker) {
    for (const QSize size : {QSize(420, 800), QSize(1000, 700)}) {
        const QString name = size.width() < 600 ? QStringLiteral("receive-goods-picker-narrow")
                                                : QStringLiteral("receive-goods-picker-wide");
        shootPage(
            containerFor(galleryShopProducts()), name, size,
            [](ProviderContainer& container) -> QWidget* { return new ReceiveGoodsScreen(container); },
            [](QWidget* page, ProviderContainer&) -> SoftDialog* {
                // The cast holds because the builder just above makes exactly this type.
                auto* screen = static_cast<ReceiveGoodsScreen*>(page);
                // Not awaited, since this function has to return while the picker is still open
                // for the shot.
                fireAndForget(screen->pickProduct(), lcApp(), QStringLiteral("opening the product picker"));
                SoftDialog* sheet = nullptr;
                // The picker appears some turns of the event loop later. The search starts at the
                // top-level window, so it also finds a dialog that is not a child of the screen
                // itself. A null result makes `shootPage` take the page without a dialog.
                runUntil([&] {
                    sheet = screen->window()->findChild<SoftDialog*>();
                    return sheet != nullptr;
                });
                return sheet;
            });
    }
}
