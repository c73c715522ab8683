/*
 * Takes pictures of the new-sale screen with an empty or a filled cart, wide and narrow, in light
 * and then in dark. The fixture writes tips, favourites and a past sale into the local database,
 * and the test builds the screen over the same database and waits until it has read them. Each
 * picture is also checked for readable texts and named controls, and the finished screen for cut
 * amounts. The order at the end matters: the screen goes first, then pending database work, then
 * the container.
 */
#include "gallery_support.h"
#include "local_shop_gallery.h"
#include "new_sale_shop.h"

#include "support/contrast.h"
#include "support/readable_controls.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/new_sale_screen.h"
#include "features/shifts/data/shift_gate.h"
#include "support/event_loop.h"

#include <QCursor>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Must be the user that `newSaleShop` signs in, because the tips setting and the queued sale are
// stored under this id.
const QString kUser = QStringLiteral("u-1");

// The cart of the full shots: the galletas and the rice at their limit, a product with its photo.
Cart fullCart(const QList<Product>& products) {
    // Ids are "p-" plus the product's name, and quantities are texts, so the rice can be sold as
    // 1.5.
    return galleryCart(products, {{"p-Refresco de cola 355 ml", "3"},
                                  {"p-Galletas de soda", "1"},
                                  {"p-Arroz", "1.5"},
                                  {"p-Café molido 250 g", "1"}});
}

struct Shot {
    const char* name;
    QSize size;
    bool fullCart;
    bool filters = false;
};

// GoogleTest finds this by the type of its argument and prints the shot's name when a case fails,
// in place of the raw bytes of the struct.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

class NewSaleGallery : public LocalShopGallery<Shot> {
protected:
    void SetUp() override {
        // The base opens the database, so it has to run before the writes below.
        LocalShopGallery::SetUp();
        // Seen before: no tips over the pictures. Two favourites, and one sale to repeat.
        await(database->setValue(kv::saleTipsDone(kUser).name(), QStringLiteral("done")));
        // Product ids joined by commas. The test waits for exactly two favourites, so adding or
        // removing one here means changing that count as well.
        await(database->setValue(kv::favProducts(QStringLiteral("biz-1")).name(),
                                 QStringLiteral("p-Ñame,p-Café molido 250 g")));
        const QDateTime at = QDateTime::currentDateTimeUtc();
        // A queued "create_sale" operation is what the screen can repeat. Without it
        // `canRepeatLast()` would not turn true and the test would stop at its wait.
        await(database->enqueue(OutboxOpChanges::insert(
            QStringLiteral("sale-1"), QStringLiteral("biz-1"), kUser, QStringLiteral("create_sale"),
            QStringLiteral(R"({"p_items":[{"product_id":"p-Arroz","quantity":"1"},)"
                           R"({"product_id":"p-Refresco de cola 355 ml","quantity":"2"}]})"),
            at, at)));
    }
};

} // namespace

// Each shot is taken in light, then again after the theme turned dark while the screen was up.
TEST_P(NewSaleGallery, LightThenDarkAtRunTime) {
    const Shot& shot = GetParam();
    const QList<Product> products = galleryShopProducts();
    auto cache = std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
    cache->insert(kGalleryPhoto, 3 * 40, galleryPhoto(120));
    ProviderContainer container(newSaleShop(database, products, cache));
    {
        // The cart is filled before the screen exists, so the screen is built with its lines in
        // place.
        if (shot.fullCart)
            container.notifier(cartProvider).set(fullCart(products));
        auto screen = std::make_unique<NewSaleScreen>(container);
        screen->setAutoFillBackground(true);
        // No control is hovered in the pictures.
        QCursor::setPos(-1000, -1000);
        screen->resize(shot.size);
        screen->show();
        // The screen's data arrives asynchronously, so each round flushes the providers and
        // handles events before it looks. All three conditions must hold together: the sale to
        // repeat, both favourites and a decided intro. If they do not in time, the test ends here
        // without pictures.
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            QCoreApplication::processEvents();
            return screen->controller()->canRepeatLast() && screen->controller()->favourites().size() == 2 &&
                   screen->intro()->state() != ScreenIntro::State::Unknown;
        }));
        // Sorting and category are set first, then the panel is opened, so the picture shows the
        // panel with choices already made.
        if (shot.filters) {
            screen->controller()->setSort(SaleSort::TopSellers);
            screen->controller()->chooseCategory(QStringLiteral("c-food"));
            screen->filters()->toggle();
        }
        // The intro grows into place once it knows it is shown; the shot wants it settled.
        screen->intro()->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            const QString theme =
                brightness == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
            // The theme changes under the live screen, so this also covers widgets that must
            // restyle themselves. The extra event rounds let them do so before the second picture.
            if (brightness == Brightness::Dark) {
                applyTheme(buildTheme(Brightness::Dark, false));
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
            const QImage image = renderAt(screen.get(), 2);
            const QString file =
                QStringLiteral("%1/new-sale-%2-%3.png").arg(dir, QString::fromLatin1(shot.name), theme);
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            EXPECT_FALSE(isOneColour(image, 3));
            // Returns how many texts it looked at. Zero would mean that nothing was checked, so it
            // counts as a failure.
            EXPECT_GT(expectReadableTexts(screen.get(), image, theme), 0);
            expectNamedControls(screen.get(), theme);
        }
        expectNoAmountCut(screen.get(),
                          QStringLiteral("%1/new-sale-%2").arg(dir, QString::fromLatin1(shot.name)),
                          QString::fromLatin1(shot.name));
        // The screen refers to the container and must be gone before `dispose`. Objects released
        // with `deleteLater` are destroyed when their events are sent, which the next line does at
        // once.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The cart's last save reaches the database before it closes.
    drainDatabase(*database);
    container.dispose();
}

INSTANTIATE_TEST_SUITE_P(
    Shots, NewSaleGallery,
    ::testing::Values(Shot{"wide-empty", {1280, 800}, false}, Shot{"wide-full", {1280, 800}, true},
                      Shot{"wide-large", {1600, 900}, true}, Shot{"narrow-empty", {420, 860}, false},
                      Shot{"narrow-full", {420, 860}, true}, Shot{"narrow-filtros", {420, 860}, true, true}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "wide-empty"
        // becomes "wide_empty". The file names keep the hyphen.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });
