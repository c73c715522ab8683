/*
 * Takes pictures of the inventory list, one product's stock page with its dialogs, and the waste
 * report, in several sizes. Each test goes through `shoot`, which builds a container of fixed
 * provider values and hands it to `shootPage` with a function that makes the screen and, for
 * dialogs, one that opens them. Two flags pick the variant: `admin` decides the member and whether
 * costs are known, and `withData` swaps the sample lists for empty ones. Sample dates are counted
 * back from one fixed instant, so the ages of the records do not depend on the day of the run.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/ui/soft_dialog.h"
#include "core/providers.h"
#include "features/inventory/data/stock_providers.h"
#include "features/inventory/data/waste_report.h"
#include "features/inventory/ui/inventory_screen.h"
#include "features/inventory/ui/product_inventory_dialog.h"
#include "features/inventory/ui/product_inventory_screen.h"
#include "features/inventory/ui/waste_report_screen.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_providers.h"
#include "features/team/data/member_names.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace verallo;
using namespace verallo::test;

namespace {

// The instant given to `ScreenGallery` and the origin of the dates made by `ago`. Moving it shifts
// the movements and the waste records together.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);

// Counts back in milliseconds, 3,600,000 to the hour: `ago(2)` is 13:00 UTC on the same day and
// `ago(50)` is 13:00 UTC on 13 December. A negative argument would give a later time.
QDateTime ago(double hours) {
    return kNow.addMSecs(qint64(-hours * 3'600'000));
}

// Gives the gallery's products repeatable costs that differ between neighbours: 40, 55, 70 and so
// on up to 130 for the seventh, then 40 again for the eighth, as `i % 7` wraps to 0. The map is
// keyed by product id, so a repeated id would keep its first cost.
std::map<QString, Decimal> costs() {
    std::map<QString, Decimal> map;
    int i = 0;
    for (const Product& product : galleryShopProducts())
        map.emplace(product.id(), Decimal(40 + 15 * (i++ % 7)));
    return map;
}

// Listed newest first, with balances that follow on from each other when read from the bottom: 3
// stays 3 after the adjustment of 0, the entry of 12 makes 15, the sale of 3 leaves 12 and the
// loss of 2 leaves 10. Change one delta and the balances above it must change too.
QList<Movement> movements() {
    const auto movement = [](const char* type, const char* delta, const char* after,
                             std::optional<QString> notes, std::optional<QString> by, double hours) {
        // The notes cover three shapes: a text, no value, and an empty string in the adjustment.
        // That last movement also has no author. The ids "u-1" and "u-2" get their names from the
        // map in `containerFor`.
        return Movement{QLatin1String(type), Decimal::parse(delta), Decimal::parse(after),
                        std::move(notes),    std::move(by),         ago(hours)};
    };
    return {movement("loss", "-2", "10", QStringLiteral("Vencido: caja del fondo"), QStringLiteral("u-1"), 2),
            movement("sale", "-3", "12", std::nullopt, QStringLiteral("u-2"), 5),
            movement("entry", "12", "15", QStringLiteral("Compra del lunes"), QStringLiteral("u-1"), 30),
            movement("adjustment", "0", "3", QString(), std::nullopt, 60)};
}

// Built through `fromJson`, so the records pass through the same parsing as JSON data. The first
// two are complete. The third has a fractional quantity, a null cost, an empty reason and neither
// unit nor name of a person, which puts the gaps in the picture. Its 200 hours reach back to 7
// December, still in the month of `kNow`.
QList<WasteRecord> waste() {
    return {WasteRecord::fromJson(Json{{"name", "Leche en polvo 1 kg"},
                                       {"quantity", "2"},
                                       {"unit", "u"},
                                       {"cost_cup", "1300"},
                                       {"reason", "Vencido"},
                                       {"by_name", "Ana Pérez"},
                                       {"at", sstr(ago(3).toString(Qt::ISODateWithMs))}}),
            WasteRecord::fromJson(Json{{"name", "Huevos"},
                                       {"quantity", "6"},
                                       {"unit", "u"},
                                       {"cost_cup", "390"},
                                       {"reason", "Dañado o roto: se cayó la caja"},
                                       {"by_name", "Luis"},
                                       {"at", sstr(ago(50).toString(Qt::ISODateWithMs))}}),
            WasteRecord::fromJson(Json{{"name", "Arroz"},
                                       {"quantity", "1.5"},
                                       {"cost_cup", nullptr},
                                       {"reason", ""},
                                       {"at", sstr(ago(200).toString(Qt::ISODateWithMs))}})};
}

class InventoryGallery : public ScreenGallery {
protected:
    InventoryGallery() : ScreenGallery(kNow) {}

    // The base is set up first. The cache then gets the photo under two sizes, 144 and 102, before
    // a screen asks for it. A screen that asks for another size would not find these entries.
    void SetUp() override {
        ScreenGallery::SetUp();
        cache = std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
        cache->insert(kGalleryPhoto, 3 * 48, galleryPhoto(180));
        cache->insert(kGalleryPhoto, 3 * 34, galleryPhoto(180));
    }

    // `admin` and `withData` act separately: a seller with data gets the products, movements and
    // waste but an empty cost map, while an admin without data still gets the costs.
    std::unique_ptr<ProviderContainer> containerFor(bool admin, bool withData = true) {
        // Read from the full gallery list even when `withData` is false, because the movements are
        // overridden for this one product id and `product` opens the same id. The gallery list
        // must not be empty, since `first()` needs an element.
        const QString first = galleryShopProducts().first().id();
        return containerOver(
            admin,
            {
                productsProvider.overrideWithValue(
                    AsyncValue<QList<Product>>::data(withData ? galleryShopProducts() : QList<Product>{})),
                productCostsProvider.overrideWithValue(admin ? costs() : std::map<QString, Decimal>{}),
                paymentConfigProvider.overrideWithValue(PaymentConfig{}),
                productImageCacheProvider.overrideWithValue(cache),
                memberNamesProvider.overrideWithValue(
                    std::map<QString, QString>{{QStringLiteral("u-1"), QStringLiteral("Ana Pérez")},
                                               {QStringLiteral("u-2"), QStringLiteral("Luis")}}),
                productMovementsProvider(first).overrideWithValue(withData ? movements() : QList<Movement>{}),
                wasteReportProvider(wastePeriodCode(WastePeriod::Month))
                    .overrideWithValue(withData ? waste() : QList<WasteRecord>{}),
            });
    }

    // A page shot over a container for `admin`, with the gallery's data or none.
    void shoot(const QString& name, QSize size, bool admin, bool withData,
               const std::function<QWidget*(ProviderContainer&)>& make,
               const std::function<SoftDialog*(QWidget*, ProviderContainer&)>& open = {}) {
        // A new container is made for each picture, so state changed by one screen or dialog does
        // not carry over to the next through its providers.
        shootPage(containerFor(admin, withData), name, size, make, open);
    }

    // The navigation callback does nothing: a picture needs no page to open from the list.
    static QWidget* inventory(ProviderContainer& container, std::optional<QString> filter = std::nullopt) {
        return new InventoryScreen(container, std::move(filter), InventoryNavigation{[](const QString&) {}});
    }
    static QWidget* product(ProviderContainer& container) {
        return new ProductInventoryScreen(container, galleryShopProducts().first().id());
    }

    // Filled in `SetUp`, so `containerFor` must not be called before it. The containers of one
    // test share this cache.
    std::shared_ptr<ProductImageCache> cache;
};

} // namespace

TEST_F(InventoryGallery, Inventory) {
    // The lambda is needed because a default argument is lost when a function is passed as a
    // value: `inventory` itself takes two parameters and would not fit `make`. `product` has one
    // and is passed directly.
    const auto plain = [](ProviderContainer& c) { return inventory(c); };
    shoot(QStringLiteral("inventory-narrow"), {420, 1500}, true, true, plain);
    shoot(QStringLiteral("inventory-wide"), {1200, 800}, true, true, plain);
    shoot(QStringLiteral("inventory-low-narrow"), {420, 1100}, true, true,
          [](ProviderContainer& c) { return inventory(c, QStringLiteral("low")); });
    shoot(QStringLiteral("inventory-seller-wide"), {1000, 700}, false, true, plain);
    shoot(QStringLiteral("inventory-empty-narrow"), {420, 800}, true, false, plain);
}

TEST_F(InventoryGallery, ProductInventory) {
    shoot(QStringLiteral("product-inventory-narrow"), {420, 900}, true, true, product);
    shoot(QStringLiteral("product-inventory-wide"), {1000, 800}, true, true, product);
    shoot(QStringLiteral("product-inventory-empty"), {420, 800}, true, false, product);
    // The loss dialog after "Registrar" refused a loss with no reason: the message under the fields, the
    // quantity kept.
    shoot(QStringLiteral("stock-loss-dialog"), {520, 900}, true, true, product,
          [](QWidget* page, ProviderContainer&) {
              // The cast is unchecked and holds because `product` makes the page of this shot.
              // Another `make` function here would need another cast.
              auto* screen = static_cast<ProductInventoryScreen*>(page);
              SoftDialog* dialog = openStockOperation(page, screen->flow(), StockOperationKind::Loss);
              auto* card = dialog->findChild<ProductInventoryDialog*>();
              card->quantityField()->setText(QStringLiteral("3"));
              card->submit();
              // The dialog is returned once the message is visible. Without this wait the picture
              // could be taken before the refusal shows.
              runUntil([&] { return card->errorLabel()->isVisible(); });
              return dialog;
          });
    shoot(QStringLiteral("stock-entry-dialog"), {520, 900}, true, true, product,
          [](QWidget* page, ProviderContainer&) {
              auto* screen = static_cast<ProductInventoryScreen*>(page);
              // Nothing is typed or submitted, so the entry dialog is taken as it opens.
              return openStockOperation(page, screen->flow(), StockOperationKind::Entry);
          });
}

TEST_F(InventoryGallery, WasteReport) {
    const auto make = [](ProviderContainer& c) { return new WasteReportScreen(c); };
    shoot(QStringLiteral("waste-report-narrow"), {420, 900}, true, true, make);
    shoot(QStringLiteral("waste-report-wide"), {1000, 700}, true, true, make);
    shoot(QStringLiteral("waste-report-empty"), {420, 800}, true, false, make);
    // The seller's container carries the same waste records as the admin's, their costs included.
    // What differs is the member and the product cost map.
    shoot(QStringLiteral("waste-report-seller"), {420, 700}, false, true, make);
}
