#include "gallery_support.h"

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

const QString kPhoto = QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/productos/biz-1/cafe.jpg");

QList<Product> shopProducts() {
    const QString drinks = QStringLiteral("c-drinks"), food = QStringLiteral("c-food"),
                  cleaning = QStringLiteral("c-clean");
    return makeProducts({
        {.name = QStringLiteral("Café molido 250 g"),
         .price = 650,
         .stock = QStringLiteral("24"),
         .category = food,
         .sku = QStringLiteral("750100000010"),
         .image = kPhoto},
        {.name = QStringLiteral("Refresco de cola 355 ml"),
         .price = 180,
         .stock = QStringLiteral("48"),
         .category = drinks,
         .sku = QStringLiteral("750100000001"),
         .pack = QStringLiteral("24")},
        {.name = QStringLiteral("Arroz"),
         .price = 320,
         .stock = QStringLiteral("1.5"),
         .unit = QStringLiteral("kg"),
         .category = food},
        {.name = QStringLiteral("Aceite vegetal 1 L"),
         .price = 990,
         .stock = QStringLiteral("0"),
         .category = food},
        {.name = QStringLiteral("Detergente en polvo de lavado a mano, bolsa grande de 5 kg"),
         .price = 1850,
         .stock = QStringLiteral("3"),
         .minStock = QStringLiteral("5"),
         .category = cleaning},
        {.name = QStringLiteral("Ñame"),
         .price = 120,
         .stock = QStringLiteral("12"),
         .unit = QStringLiteral("lb")},
        {.name = QStringLiteral("Galletas de soda"), .price = 210, .stock = QStringLiteral("1")},
        {.name = QStringLiteral("Cerveza clara 355 ml"),
         .price = 240,
         .stock = QStringLiteral("-2"),
         .category = drinks,
         .active = false},
    });
}

QList<ProductCategory> shopCategories() {
    return {{QStringLiteral("c-drinks"), QStringLiteral("Bebidas")},
            {QStringLiteral("c-food"), QStringLiteral("Alimentos")},
            {QStringLiteral("c-clean"), QStringLiteral("Limpieza")}};
}

QImage coffeePhoto() {
    QImage image(180, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 180, 180);
    gradient.setColorAt(0, QColor(0x6F, 0x4E, 0x37));
    gradient.setColorAt(1, QColor(0xC8, 0x9B, 0x6D));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0x3B, 0x24, 0x14));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(45, 45, 90, 90));
    return image;
}

struct Shot {
    const char* name;
    QSize size;
    bool withProducts;
    bool admin;
    bool showDeactivated;
};

void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

class ProductsListGallery : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        applyTheme(buildTheme(Brightness::Light, false));
        FilterDrawer::resetMemoryForTesting();
        ASSERT_TRUE(QDir().mkpath(dir));
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    }
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        await(database->close());
    }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database;
};

} // namespace

// Each shot is taken in light, then again after the theme turned dark while the screen was up.
TEST_P(ProductsListGallery, ListAndTable) {
    const Shot& shot = GetParam();
    auto cache = std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
    cache->insert(kPhoto, 3 * 60, coffeePhoto());
    cache->insert(kPhoto, 3 * 34, coffeePhoto());
    const std::optional<Membership> membership = Membership(
        QStringLiteral("America/Havana"), QStringLiteral("biz-1"), QStringLiteral("Bodega La Esquina"),
        shot.admin ? QStringLiteral("admin") : QStringLiteral("seller"));
    std::map<QString, ProductFx> fx{
        {QStringLiteral("p-Café molido 250 g"),
         ProductFx{QStringLiteral("USD"), QStringLiteral("USD"), Decimal::parse("2.5"), std::nullopt}}};
    ProviderContainer container({
        databaseProvider.overrideWithValue(database),
        membershipProvider.overrideWithValue(membership),
        productsProvider.overrideWithValue(
            AsyncValue<QList<Product>>::data(shot.withProducts ? shopProducts() : QList<Product>{})),
        categoriesProvider.overrideWithValue(shot.withProducts ? shopCategories() : QList<ProductCategory>{}),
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
        if (QString::fromLatin1(shot.name).contains(QLatin1String("filtros"))) {
            screen->flow()->setStockFilter(StockFilter::Low);
            screen->narrow()->filters()->toggle();
        }
        screen->resize(shot.size);
        screen->show();
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            QCoreApplication::processEvents();
            return screen->flow()->isLoaded() &&
                   screen->narrow()->intro()->state() != ScreenIntro::State::Unknown;
        }));
        // The intro grows into place once it knows it is shown; the shot wants it settled.
        screen->narrow()->intro()->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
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
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    container.dispose();
}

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
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });
