#include "gallery_support.h"

#include "support/contrast.h"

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
#include "support/sample_products.h"

#include <QCursor>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kPhoto = QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/productos/biz-1/cafe.jpg");
const QString kUser = QStringLiteral("u-1");

QList<Product> shopProducts() {
    const QString drinks = QStringLiteral("c-drinks"), food = QStringLiteral("c-food"),
                  cleaning = QStringLiteral("c-clean");
    return makeProducts({
        {.id = QStringLiteral("cafe"),
         .name = QStringLiteral("Café molido 250 g"),
         .price = 650,
         .stock = QStringLiteral("24"),
         .category = food,
         .sku = QStringLiteral("750100000010"),
         .image = kPhoto},
        {.id = QStringLiteral("cola"),
         .name = QStringLiteral("Refresco de cola 355 ml"),
         .price = 180,
         .stock = QStringLiteral("48"),
         .category = drinks,
         .sku = QStringLiteral("750100000001")},
        {.id = QStringLiteral("arroz"),
         .name = QStringLiteral("Arroz"),
         .price = 320,
         .stock = QStringLiteral("25"),
         .unit = QStringLiteral("kg"),
         .fraction = true,
         .category = food},
        {.id = QStringLiteral("aceite"),
         .name = QStringLiteral("Aceite vegetal 1 L"),
         .price = 990,
         .stock = QStringLiteral("0"),
         .category = food},
        {.id = QStringLiteral("detergente"),
         .name = QStringLiteral("Detergente en polvo de lavado a mano, bolsa grande de 5 kg"),
         .price = 1850,
         .stock = QStringLiteral("3"),
         .minStock = QStringLiteral("5"),
         .category = cleaning},
        {.id = QStringLiteral("name"),
         .name = QStringLiteral("Ñame"),
         .price = 120,
         .stock = QStringLiteral("12.5"),
         .unit = QStringLiteral("lb"),
         .fraction = true},
        {.id = QStringLiteral("galletas"),
         .name = QStringLiteral("Galletas de soda"),
         .price = 210,
         .stock = QStringLiteral("2")},
        {.id = QStringLiteral("cerveza"),
         .name = QStringLiteral("Cerveza clara 355 ml"),
         .price = 240,
         .stock = QStringLiteral("72"),
         .category = drinks},
        {.id = QStringLiteral("jabon"),
         .name = QStringLiteral("Jabón de tocador"),
         .price = 120,
         .stock = QStringLiteral("60")},
        {.id = QStringLiteral("azucar"),
         .name = QStringLiteral("Azúcar blanca"),
         .price = 280,
         .stock = QStringLiteral("40.5"),
         .unit = QStringLiteral("kg"),
         .fraction = true,
         .category = food},
    });
}

QList<ProductCategory> shopCategories() {
    return {{QStringLiteral("c-drinks"), QStringLiteral("Bebidas")},
            {QStringLiteral("c-food"), QStringLiteral("Alimentos")},
            {QStringLiteral("c-clean"), QStringLiteral("Limpieza")}};
}

QImage coffeePhoto() {
    QImage image(120, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 120, 120);
    gradient.setColorAt(0, QColor(0x6F, 0x4E, 0x37));
    gradient.setColorAt(1, QColor(0xC8, 0x9B, 0x6D));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0x3B, 0x24, 0x14));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(30, 30, 60, 60));
    return image;
}

// The cart of the full shots: the galletas at their limit, a fraction, a product with its photo.
Cart fullCart(const QList<Product>& products) {
    Cart cart;
    const auto add = [&](const char* id, const char* quantity) {
        for (const Product& product : products)
            if (product.id() == QLatin1String(id))
                cart = cart.add(CartLine(product.id(), product.name(), product.row().priceCup,
                                         Decimal::parse(quantity), product.row().allowsFraction));
    };
    add("cola", "3");
    add("galletas", "2");
    add("arroz", "1.5");
    add("cafe", "1");
    return cart;
}

struct Shot {
    const char* name;
    QSize size;
    bool fullCart;
    bool filters = false;
};

void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

class NewSaleGallery : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        applyTheme(buildTheme(Brightness::Light, false));
        FilterDrawer::resetMemoryForTesting();
        ASSERT_TRUE(QDir().mkpath(dir));
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        // Seen before: no tips over the pictures. Two favourites, and one sale to repeat.
        await(database->setValue(kv::saleTipsDone(kUser).name(), QStringLiteral("done")));
        await(database->setValue(kv::favProducts(QStringLiteral("biz-1")).name(),
                                 QStringLiteral("jabon,cafe")));
        const QDateTime at = QDateTime::currentDateTimeUtc();
        await(database->enqueue(OutboxOpChanges::insert(
            QStringLiteral("sale-1"), QStringLiteral("biz-1"), kUser, QStringLiteral("create_sale"),
            QStringLiteral(R"({"p_items":[{"product_id":"cerveza","quantity":"6"},)"
                           R"({"product_id":"cola","quantity":"2"}]})"),
            at, at)));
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
TEST_P(NewSaleGallery, LightThenDarkAtRunTime) {
    const Shot& shot = GetParam();
    const QList<Product> products = shopProducts();
    auto cache = std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
    cache->insert(kPhoto, 3 * 40, coffeePhoto());
    ProviderContainer container({
        databaseProvider.overrideWithValue(database),
        currentUserIdProvider.overrideWithValue(std::optional<QString>(kUser)),
        membershipProvider.overrideWithValue(std::optional<Membership>(
            Membership(QStringLiteral("America/Havana"), QStringLiteral("biz-1"),
                       QStringLiteral("Bodega La Esquina"), QStringLiteral("seller")))),
        productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
        categoriesProvider.overrideWithValue(shopCategories()),
        shiftGateProvider.overrideWithValue(false),
        salesRepositoryProvider.overrideWithValue(std::make_shared<SalesRepository>(database, nullptr)),
        productImageCacheProvider.overrideWithValue(cache),
    });
    {
        if (shot.fullCart)
            container.notifier(cartProvider).set(fullCart(products));
        auto screen = std::make_unique<NewSaleScreen>(container);
        screen->setAutoFillBackground(true);
        // No control is hovered in the pictures.
        QCursor::setPos(-1000, -1000);
        screen->resize(shot.size);
        screen->show();
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            QCoreApplication::processEvents();
            return screen->controller()->canRepeatLast() && screen->controller()->favourites().size() == 2 &&
                   screen->intro()->state() != ScreenIntro::State::Unknown;
        }));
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
            EXPECT_GT(expectReadableTexts(screen.get(), image, theme), 0);
        }
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The cart's last save reaches the database before it closes.
    await(database->getValue(QStringLiteral("drain")));
    container.dispose();
}

INSTANTIATE_TEST_SUITE_P(
    Shots, NewSaleGallery,
    ::testing::Values(Shot{"wide-empty", {1280, 800}, false}, Shot{"wide-full", {1280, 800}, true},
                      Shot{"wide-large", {1600, 900}, true}, Shot{"narrow-empty", {420, 860}, false},
                      Shot{"narrow-full", {420, 860}, true}, Shot{"narrow-filtros", {420, 860}, true, true}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });
