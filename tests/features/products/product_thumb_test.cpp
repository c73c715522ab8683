/*
 * Checks how a product thumb picks its tint, letter and picture, and how a product's stock,
 * status, meta and price texts are worded. The thumb tests build widgets straight over an
 * in-memory image cache and read back the pixel drawn at the centre, so solid colours reveal which
 * picture source won. The text tests turn small sample records into products and compare the
 * results of free functions with exact Spanish strings.
 */
#include "app/ui/reduced_motion.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/ui/product_row_texts.h"
#include "features/products/ui/product_thumb.h"
#include "support/sample_products.h"

#include <QBuffer>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Listed in remainder order: a sum of code units that leaves 0, 1 or 2 when divided by 3 gives
// teal, coral or yellow.
const QColor kTeal(0x2E, 0xC4, 0xB6), kCoral(0xFF, 0x86, 0x76), kYellow(0xFF, 0xC9, 0x3C);

// Encodes a solid square in memory, so no image file is needed. JPEG is lossy, so callers should
// compare the decoded colour with a threshold, not for equality.
QByteArray jpegOf(QColor color) {
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Grabbing renders the widget without showing it. The centre is taken from the image's own size,
// which keeps it right when the screen scale makes the image larger than the widget.
QColor centreOf(QWidget& widget) {
    const QImage shot = widget.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

} // namespace

TEST(ProductThumb, TheTintFollowsTheSumOfTheNamesCodeUnits) {
    // An empty name sums to 0, so it takes the first tint.
    EXPECT_EQ(brandTint(QString()), kTeal);
    EXPECT_EQ(brandTint(QStringLiteral("a")), kCoral);  // 97 % 3 = 1
    EXPECT_EQ(brandTint(QStringLiteral("b")), kYellow); // 98 % 3 = 2
    EXPECT_EQ(brandTint(QStringLiteral("ab")), kTeal);  // 195 % 3 = 0
    EXPECT_EQ(brandTint(QStringLiteral("Café")), brandTint(QStringLiteral("Café")));
}

TEST(ProductThumb, TheLetterIsTheFirstGraphemeInCapitalsOrAQuestionMark) {
    EXPECT_EQ(productInitial(QString()), QStringLiteral("?"));
    EXPECT_EQ(productInitial(QStringLiteral("ñame")), QStringLiteral("Ñ"));
    // The letter e and its combining accent are two code units but one grapheme, so both must
    // survive the capitalising.
    EXPECT_EQ(productInitial(QStringLiteral("e\u0301clair")), QStringLiteral("E\u0301"));
    EXPECT_EQ(productInitial(QStringLiteral("\U0001F34E manzana")), QStringLiteral("\U0001F34E"));
}

TEST(ProductThumb, BytesComeBeforeTheAddressAndTheLetterWhenThereIsNoPhoto) {
    // Held for the whole test because each grab follows construction directly, with no event loop
    // turn in which an animation could advance.
    ScopedReduceMotion still(true);
    const QString address = QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/productos/b/p.jpg");
    auto cache = std::make_shared<ProductImageCache>(QStringLiteral("http://127.0.0.1:9"));
    QImage green(180, 180, QImage::Format_RGB32);
    green.fill(Qt::green);
    // Stored under the address and the decode width for a 60 thumb, so the green picture can be
    // found without a request.
    cache->insert(address, thumbDecodeWidth(60), green);

    // The bytes are blue and the cached picture is green, so a blue centre proves that the bytes
    // won.
    ProductThumb both(QStringLiteral("Café"), address, jpegOf(Qt::blue), 60, 12, cache);
    EXPECT_TRUE(both.showsPhoto());
    EXPECT_GT(centreOf(both).blue(), 200);

    ProductThumb fetched(QStringLiteral("Café"), address, std::nullopt, 60, 12, cache);
    EXPECT_GT(centreOf(fetched).green(), 200);

    // An empty name on the first tint, the letter over it.
    ProductThumb letter(QString(), std::nullopt, std::nullopt, 60, 12, cache);
    EXPECT_FALSE(letter.showsPhoto());
    EXPECT_EQ(letter.letter(), QStringLiteral("?"));

    // A broken address shows the letter, never an error.
    ProductThumb broken(QStringLiteral("Té"), QStringLiteral("https://elsewhere.example/x.jpg"), std::nullopt,
                        60, 12, cache);
    EXPECT_FALSE(broken.showsPhoto());
    // The host differs from the cache's base address, and the failure is expected at once, with no
    // waiting for a reply.
    EXPECT_EQ(cache->state(QStringLiteral("https://elsewhere.example/x.jpg"), 180),
              ProductImageCache::State::Failed);
}

TEST(ProductRowTexts, StockLinesAndStatusesByPrecedence) {
    struct Case {
        SampleProduct product;
        const char* stock;
        StockLine::Look look;
        ProductStatus::Kind status;
    };
    // The low limit is inclusive: stock 3 with minimum 3 is low, while 1 with minimum 0 is plain.
    // Zero and negative stock both count as out. Being inactive overrides the status but not the
    // stock line, as the last row shows.
    const Case cases[] = {
        {{.name = QStringLiteral("a"), .stock = QStringLiteral("1"), .minStock = QStringLiteral("0")},
         "Quedan 1 unidad",
         StockLine::Look::Plain,
         ProductStatus::Kind::Available},
        {{.name = QStringLiteral("b"), .stock = QStringLiteral("3"), .minStock = QStringLiteral("0")},
         "Quedan 3 unidades",
         StockLine::Look::Plain,
         ProductStatus::Kind::Available},
        {{.name = QStringLiteral("c"),
          .stock = QStringLiteral("3"),
          .minStock = QStringLiteral("3"),
          .unit = QStringLiteral("kg")},
         "Inventario bajo · 3 kg",
         StockLine::Look::Low,
         ProductStatus::Kind::Low},
        {{.name = QStringLiteral("d"), .stock = QStringLiteral("0")},
         "Agotado",
         StockLine::Look::Out,
         ProductStatus::Kind::Out},
        {{.name = QStringLiteral("e"), .stock = QStringLiteral("-4")},
         "Agotado",
         StockLine::Look::Out,
         ProductStatus::Kind::Out},
        {{.name = QStringLiteral("f"), .stock = QStringLiteral("0"), .active = false},
         "Agotado",
         StockLine::Look::Out,
         ProductStatus::Kind::Deactivated},
    };
    for (const Case& c : cases) {
        const Product product = c.product.make();
        EXPECT_EQ(stockLine(product).text, QString::fromUtf8(c.stock)) << c.product.name.toStdString();
        EXPECT_EQ(stockLine(product).look, c.look) << c.product.name.toStdString();
        EXPECT_EQ(productStatus(product).kind, c.status) << c.product.name.toStdString();
    }
    // Picks the inactive row by position, so adding or moving rows before it means changing this
    // index.
    const ProductStatus deactivated = productStatus(cases[5].product.make());
    EXPECT_EQ(deactivated.label, QStringLiteral("Desactivado"));
    EXPECT_EQ(deactivated.color(), QColor(0x8E, 0x8E, 0x93));
    EXPECT_TRUE(deactivated.icon.isNull());

    const Product inactive = SampleProduct{.name = QStringLiteral("g"), .active = false}.make();
    EXPECT_EQ(metaLine(inactive, QStringLiteral("Bebidas")), QStringLiteral("Desactivado · Bebidas"));
    // An active product without a category has nothing to join, so the line is empty.
    EXPECT_EQ(metaLine(SampleProduct{.name = QStringLiteral("h")}.make(), std::nullopt), QString());
    EXPECT_EQ(priceLine(SampleProduct{.name = QStringLiteral("i"), .price = 1250}.make(),
                        QStringLiteral("USD 2,50")),
              QStringLiteral("1.250 CUP · USD 2,50"));
}
