/*
 * Draws the products screen as a narrow list and as a wide table, with and without products, for
 * an admin and for a seller. Each shot is a test parameter holding the size and the switches. Its
 * data goes into the container as ready provider values, so the screen has no backend to wait for.
 * One screen is used for both themes, and it must be gone before the container is disposed.
 */
#include "gallery_support.h"
#include "local_shop_gallery.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_providers.h"
#include "features/products/ui/products_narrow_layout.h"
#include "features/products/ui/products_screen.h"
#include "support/event_loop.h"
#include "support/sample_products.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The name does more than label the image: one containing "filtros" also turns on the filter
// set-up in the test.
struct Shot {
    const char* name;
    QSize size;
    bool withProducts;
    bool admin;
    bool showDeactivated;
};

// Found by the test library through the type's namespace, so a failing case prints its name and
// not the raw bytes of the struct.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

using ProductsListGallery = LocalShopGallery<Shot>;

} // namespace

// Each shot is taken in light, then again after the theme turned dark while the screen was up.
TEST_P(ProductsListGallery, ListAndTable) {
    const Shot& shot = GetParam();
    auto cache = std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
    // The same picture is stored under two sizes, 3 * 60 = 180 and 3 * 34 = 102, so that a request
    // for either finds it.
    cache->insert(kGalleryPhoto, 3 * 60, galleryPhoto(180));
    cache->insert(kGalleryPhoto, 3 * 34, galleryPhoto(180));
    const std::optional<Membership> membership = galleryMember(shot.admin);
    // Gives a single product amounts in foreign currency. The key must equal that product's id,
    // accent included, or the entry applies to nothing.
    std::map<QString, ProductFx> fx{
        {QStringLiteral("p-Café molido 250 g"),
         ProductFx{QStringLiteral("USD"), QStringLiteral("USD"), Decimal::parse("2.5"), std::nullopt}}};
    // An empty shop is a finished read with an empty list, not a loading state, so the screen can
    // show its empty page.
    ProviderContainer container({
        databaseProvider.overrideWithValue(database),
        membershipProvider.overrideWithValue(membership),
        productsProvider.overrideWithValue(
            AsyncValue<QList<Product>>::data(shot.withProducts ? galleryShopProducts() : QList<Product>{})),
        categoriesProvider.overrideWithValue(shot.withProducts ? galleryShopCategories()
                                                               : QList<ProductCategory>{}),
        productFxProvider.overrideWithValue(fx),
        isBasicModeProvider.overrideWithValue(false),
        productImageCacheProvider.overrideWithValue(cache),
    });
    {
        auto screen = std::make_unique<ProductsScreen>(
            container, ProductsNavigation{[](const QString&) {}, [](const QString&) {}});
        screen->setAutoFillBackground(true);
        if (shot.showDeactivated)
            screen->flow()->toggleShowDeactivated();
        // Only "list-filtros" gets here: the low stock filter is set and the filter drawer opened
        // before the screen is first shown.
        if (QString::fromLatin1(shot.name).contains(QLatin1String("filtros"))) {
            screen->flow()->setStockFilter(StockFilter::Low);
            screen->narrow()->filters()->toggle();
        }
        screen->resize(shot.size);
        screen->show();
        // Both conditions are needed: the list may be loaded while the intro has not yet decided
        // whether to show, and its final height depends on that.
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            QCoreApplication::processEvents();
            return screen->flow()->isLoaded() &&
                   screen->narrow()->intro()->state() != ScreenIntro::State::Unknown;
        }));
        // The intro grows into place once it knows it is shown; the shot wants it settled.
        screen->narrow()->intro()->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
        // Jumping the animation to its end changes the intro's size, and these passes let the
        // layout follow.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            // Only the dark pass sets a theme. The light one relies on light being in force
            // already, so the order of the two cannot be swapped.
            if (brightness == Brightness::Dark) {
                applyTheme(buildTheme(Brightness::Dark, false));
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
            const QImage image = renderAt(screen.get(), 2);
            const QString file =
                QStringLiteral("%1/products-%2-%3.png")
                    .arg(dir, QString::fromLatin1(shot.name),
                         brightness == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            EXPECT_FALSE(isOneColour(image, 3));
        }
        // Runs once, after both images, on the screen as the dark pass left it.
        expectNoAmountCut(screen.get(),
                          QStringLiteral("%1/products-%2").arg(dir, QString::fromLatin1(shot.name)),
                          QString::fromLatin1(shot.name));
        // The screen and anything it left for deferred deletion are destroyed while the container
        // they were built on still works; only then is it disposed.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    container.dispose();
}

// The fields after the size are products, admin and deactivated. Only "table" shows deactivated
// products, and the two seller shots are the ones without admin rights.
INSTANTIATE_TEST_SUITE_P(Shots, ProductsListGallery,
                         ::testing::Values(Shot{"list", {420, 860}, true, true, false},
                                           Shot{"list-filtros", {420, 860}, true, true, false},
                                           Shot{"list-empty", {420, 800}, false, true, false},
                                           Shot{"list-seller-empty", {420, 800}, false, false, false},
                                           Shot{"table", {1280, 800}, true, true, true},
                                           Shot{"table-seller", {1280, 800}, true, false, false},
                                           Shot{"table-empty", {1280, 800}, false, true, false}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             // Test names may not contain dashes, so "list-seller-empty" becomes
                             // "list_seller_empty" here, while the image files keep the dash.
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });
