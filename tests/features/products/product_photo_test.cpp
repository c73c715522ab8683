/*
 * Follows a product photo from pixels to the server and back. encodePhoto turns picture bytes into
 * a JPEG that fits within 1080 by 1080 and refuses bytes that are no picture or claim a huge one.
 * The repository then stores the JPEG under the business and product ids and writes a versioned
 * address into the product, or clears the address and deletes the object; storePhotoChange turns a
 * failure of either into a note. Last, the image cache loads thumbnails by such an address, from
 * the backend's public store only.
 */
#include "products_fixture.h"

#include "core/backend/backend_storage.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/product_photo.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

using namespace verallo;
using namespace verallo::test;

namespace {

// The buffer writes straight into `bytes`, which ends up holding a complete image file. PNG keeps
// the alpha channel, which the test of transparent pictures depends on.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is asked for before read(), because a reader that has consumed its picture may no
    // longer report one.
    if (format)
        *format = reader.format();
    return reader.read();
}

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts with all bits set, takes the
// low bit first and is inverted at the end. `0u - (crc & 1u)` is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied only when it is due, without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 13 becomes 00 00 00 0D.
void appendBigEndian(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

// A PNG whose header claims `width` × `height` and that holds no picture at all: opening it whole would need
// gigabytes, so only its size may ever be read.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray header("IHDR");
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    header.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk length counts the data alone: 4 bytes of width, 4 of height and 5 more make 13.
    // The checksum, unlike the length, also covers the four letters of the chunk name. A wrong
    // checksum could get the picture refused for that reason and not for its size.
    appendBigEndian(png, 13);
    png.append(header);
    appendBigEndian(png, crc32(header));
    return png;
}

QImage photoOf(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(ProductPhoto, EncodingShrinksToFitTurnsTransparencyWhiteAndNeverEnlarges) {
    // The left half stays transparent and the right half is red. To fit 1080, the scale is 1080 /
    // 3000 = 0.36, which gives 1080 × 720.
    QImage wide(3000, 2000, QImage::Format_ARGB32);
    wide.fill(Qt::transparent);
    QPainter(&wide).fillRect(QRect(1500, 0, 1500, 2000), QColor(200, 30, 30));
    QByteArray format;
    const QImage shrunk = decoded(encodePhoto(encoded(wide, "PNG")), &format);
    EXPECT_EQ(format, "jpeg");
    EXPECT_EQ(shrunk.size(), QSize(1080, 720));
    // JPEG has no alpha, so the transparent half must have been painted white before encoding. The
    // limits are loose because JPEG changes colours slightly.
    EXPECT_GT(qGray(shrunk.pixel(100, 360)), 245);
    EXPECT_GT(qRed(shrunk.pixel(1000, 360)), 150);

    // Here the height decides: 1080 / 4000 = 0.27, and 1500 × 0.27 = 405. The next picture already
    // fits and keeps its size.
    const QImage tall = decoded(encodePhoto(encoded(photoOf({1500, 4000}, Qt::blue), "JPEG")));
    EXPECT_EQ(tall.size(), QSize(405, 1080));
    const QImage small = decoded(encodePhoto(encoded(photoOf({500, 400}, Qt::green), "JPEG")));
    EXPECT_EQ(small.size(), QSize(500, 400));
}

TEST(ProductPhoto, RefusesWhatIsNoPictureAndPicturesTooLargeToOpen) {
    EXPECT_THROW(encodePhoto(QByteArray("not a picture")), FormatException);
    // 30000 × 30000 pixels at 4 bytes each would take 3.6 GB, so the refusal has to come from the
    // header.
    EXPECT_THROW(encodePhoto(pngClaiming(30000, 30000)), FormatException);
    // Thumbnails refuse the same way instead of opening it.
    EXPECT_TRUE(ProductImageCache::decode(pngClaiming(30000, 30000), 180).isNull());
}

TEST(ProductPhoto, PathsAreMadeOnlyOfPlainIds) {
    EXPECT_EQ(productPhotoPath(QStringLiteral("b-1"), QStringLiteral("p_2")), QStringLiteral("b-1/p_2.jpg"));
    // Ids become part of a storage path, so a slash, dot, space or percent sign is refused
    // outright, not replaced; a replacement could make two ids share one path.
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QString(),
                               QStringLiteral("a b"), QStringLiteral("x.jpg"), QStringLiteral("p%2F")})
        EXPECT_THROW(productPhotoPath(QStringLiteral("b-1"), bad), ArgumentError) << bad.toStdString();
    EXPECT_THROW(productPhotoPath(QStringLiteral(".."), QStringLiteral("p")), ArgumentError);
}

TEST_F(ProductsTest, UploadStoresTheJpegAndEveryUploadGetsAnAddressOfItsOwn) {
    membership();
    const QString product = productId(0);
    const QString path = business() + QLatin1Char('/') + product + QStringLiteral(".jpg");
    const QByteArray jpeg = encodePhoto(encoded(photoOf({1200, 900}, Qt::red), "PNG"));

    const QString first = await(repository->uploadPhoto(business(), product, jpeg));
    EXPECT_EQ(backend.object(path), jpeg);
    EXPECT_TRUE(first.startsWith(backend.url() + QStringLiteral("/storage/v1/object/public/productos/") +
                                 path + QStringLiteral("?v=")))
        << first.toStdString();
    EXPECT_EQ(serverProduct(0)["image_url"], sstr(first));
    // Searched from the end of the log, since storing a photo also sends a request that updates
    // the product.
    const auto upload =
        std::find_if(backend.requests().rbegin(), backend.requests().rend(), [](const auto& r) {
            return r.method == QLatin1String("POST") &&
                   r.path.startsWith(QLatin1String("/storage/v1/object/productos/"));
        });
    ASSERT_NE(upload, backend.requests().rend());
    EXPECT_EQ(upload->header("content-type"), "image/jpeg");
    EXPECT_EQ(upload->header("cache-control"), "max-age=86400");
    EXPECT_EQ(upload->header("x-upsert"), "true");

    // The same bytes a little later: only the part after the question mark may change. The object
    // may be cached for 86400 seconds, so a new address is what makes a client fetch the new
    // photo, while the store still holds a single object.
    clock.advance(std::chrono::milliseconds(5));
    const QString second = await(repository->uploadPhoto(business(), product, jpeg));
    EXPECT_NE(second, first);
    EXPECT_EQ(second.section(QLatin1Char('?'), 0, 0), first.section(QLatin1Char('?'), 0, 0));
    EXPECT_EQ(backend.objectPaths(), std::vector<QString>{path});
}

TEST_F(ProductsTest, RemovingClearsTheAddressFirstThenDeletesTheObject) {
    membership();
    const QString product = productId(1);
    const QString path = business() + QLatin1Char('/') + product + QStringLiteral(".jpg");
    await(repository->uploadPhoto(business(), product,
                                  encodePhoto(encoded(photoOf({64, 64}, Qt::red), "PNG"))));
    // Leaves only the removal's own requests to count. The product is updated first, so if the
    // delete then fails, the product does not point at a photo that is gone.
    backend.clearLog();
    await(repository->removePhoto(business(), product));
    EXPECT_TRUE(serverProduct(1)["image_url"].is_null());
    EXPECT_FALSE(backend.object(path));
    ASSERT_EQ(backend.requests().size(), 2u);
    EXPECT_EQ(backend.requests()[0].path, rpcPath(QStringLiteral("update_product")));
    EXPECT_EQ(backend.requests()[1].method, QStringLiteral("DELETE"));
}

TEST_F(ProductsTest, AnUploadThatHangsEndsInThePhotoNote) {
    membership();
    const QString product = productId(2);
    const QString upload = QStringLiteral("/storage/v1/object/productos/") + business() + QLatin1Char('/') +
                           product + QStringLiteral(".jpg");
    backend.addFault(QStringLiteral("POST"), upload, Fault::hanging());
    auto note = SharedFuture<QString>::start(storePhotoChange(
        repository, business(), product, encodePhoto(encoded(photoOf({64, 64}, Qt::red), "PNG"))));
    // The clock may move only after the upload has reached the server; otherwise the test might
    // not be timing a request that hangs.
    ASSERT_TRUE(
        runUntil([&] { return backend.count(QStringLiteral("POST"), upload) > 0 && !note.isReady(); }));
    // The result is ignored on purpose: this gives an early ending 200 milliseconds to show
    // itself. Only the clock passing kPhotoUploadLimit may end the wait.
    runUntil([&] { return note.isReady(); }, std::chrono::milliseconds(200));
    EXPECT_FALSE(note.isReady());
    clock.advance(ProductRepository::kPhotoUploadLimit);
    ASSERT_TRUE(runUntil([&] { return note.isReady(); }));
    EXPECT_EQ(note.result(), photoNote());
    EXPECT_TRUE(serverProduct(2)["image_url"].is_null());
    // The upload given up on is stopped, not left to finish or be sent again later.
    EXPECT_EQ(client->requestsInFlight(), 0);
}

TEST_F(ProductsTest, PhotoChangesGiveANoteOnlyWhenTheyFail) {
    membership();
    const QString product = productId(3);
    // No value means the photo was left alone and sends no delete, while empty bytes mean removal
    // and send one. These are the same forms the photo sheet returns.
    EXPECT_EQ(await(storePhotoChange(repository, business(), product, std::nullopt)), QString());
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/storage/v1/object/productos")), 0);
    EXPECT_EQ(await(storePhotoChange(repository, business(), product, QByteArray())), QString());
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/storage/v1/object/productos")), 1);

    // Removal begins with update_product, so failing that call is enough to make the whole change
    // fail.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("update_product")),
                     Fault::answer(503, Json{{"message", "down"}}));
    EXPECT_EQ(await(storePhotoChange(repository, business(), product, QByteArray())), photoNote());
}

TEST_F(ProductsTest, ThumbnailsComeOnlyFromTheBackendsOwnStore) {
    const QString path = business() + QStringLiteral("/thumb.jpg");
    backend.putObject(path, encoded(photoOf({600, 400}, Qt::red), "JPEG"));
    backend.putObject(business() + QStringLiteral("/huge.jpg"),
                      QByteArray(ProductImageCache::kMaxBytes + 10, 'x'));
    ProductImageCache cache(backend.url());
    const QString address = client->storage().from().getPublicUrl(path) + QStringLiteral("?v=1");

    // request() returns at once and the picture arrives later, so state() has to be polled. Both
    // are asked with the address and the width of 180.
    cache.request(address, 180);
    EXPECT_EQ(cache.state(address, 180), ProductImageCache::State::Loading);
    ASSERT_TRUE(runUntil([&] { return cache.state(address, 180) != ProductImageCache::State::Loading; }));
    const QImage image = cache.image(address, 180);
    ASSERT_FALSE(image.isNull());
    // 600 × 400 scaled to a width of 180 is 180 × 120, so the pixel at (90, 60) is the centre.
    EXPECT_EQ(image.width(), 180);
    EXPECT_GT(qRed(image.pixel(90, 60)), 200);

    const QString huge = client->storage().from().getPublicUrl(business() + QStringLiteral("/huge.jpg"));
    cache.request(huge, 180);
    ASSERT_TRUE(runUntil([&] { return cache.state(huge, 180) != ProductImageCache::State::Loading; }));
    EXPECT_EQ(cache.state(huge, 180), ProductImageCache::State::Failed);

    backend.clearLog();
    // Another host, another name for the same machine, the right server outside the photo store,
    // and a local file. Each must fail at once, without a request; the host is compared as
    // written, so localhost does not pass for 127.0.0.1.
    for (const QString& foreign :
         {QStringLiteral("https://example.com/storage/v1/object/public/productos/x.jpg"),
          QString(backend.url()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")) +
              QStringLiteral("/storage/v1/object/public/productos/x.jpg"),
          backend.url() + QStringLiteral("/rest/v1/products"), QStringLiteral("file:///etc/passwd")}) {
        EXPECT_FALSE(cache.accepts(foreign)) << foreign.toStdString();
        cache.request(foreign, 180);
        EXPECT_EQ(cache.state(foreign, 180), ProductImageCache::State::Failed);
    }
    // Gives a request that was started after all the chance to reach the log before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requests().empty());
}
