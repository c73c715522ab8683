#include "features/products/data/product_photo.h"

#include "core/errors.h"
#include "core/logging/log.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/products_log.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

namespace verallo {

namespace {

bool isPlainId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

// The size `size` shrinks to so that it fits `box`, keeping its shape; itself when it fits already.
QSize fitted(const QSize& size, const QSize& box) {
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QImage readPicture(const QByteArray& bytes, QSize box) {
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (!raw.isValid() || box.isEmpty())
        return {};
    const QSize upright = box;
    // The box holds for the upright picture; the file may store it turned a quarter.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        box.transpose();
    const QSize target = fitted(raw, box);
    // Only JPEG decodes straight to the smaller size: other readers that take a scaled size (PNG does) open
    // the whole picture first, so their sources are held to the pixel limit.
    const bool scaledDecode = reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
    // Whatever a header claims, no decode may take more memory than the largest picture allowed.
    constexpr qint64 kMiB = 1024 * 1024;
    reader.setAllocationLimit(int((kMaxPhotoPixels * 4 + kMiB - 1) / kMiB));
    if (!scaledDecode && qint64(raw.width()) * raw.height() > kMaxPhotoPixels)
        return {};
    if (scaledDecode && target != raw)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize shown = fitted(image.size(), upright);
    if (shown != image.size())
        image = image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QByteArray encodePhoto(const QByteArray& bytes, PhotoLimits limits) {
    QImage image = readPicture(bytes, QSize(limits.maxWidth, limits.maxHeight));
    if (image.isNull())
        throw FormatException(QStringLiteral("Not an image this build can open"));
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(limits.quality);
    if (!writer.write(image))
        throw FormatException(QStringLiteral("JPEG not written: ") + writer.errorString());
    return jpeg;
}

QString productPhotoPath(const QString& businessId, const QString& productId) {
    if (!isPlainId(businessId) || !isPlainId(productId))
        throw ArgumentError(QStringLiteral("A photo path needs plain ids"));
    return businessId + QLatin1Char('/') + productId + QStringLiteral(".jpg");
}

QString photoNote() {
    return QStringLiteral(" La foto no se pudo subir sin conexión: vuelve a añadirla cuando haya internet.");
}

QCoro::Task<QString> storePhotoChange(std::shared_ptr<ProductRepository> repository, QString businessId,
                                      QString productId, std::optional<QByteArray> photo) {
    if (!photo)
        co_return QString();
    try {
        if (photo->isEmpty())
            co_await repository->removePhoto(businessId, productId);
        else
            co_await repository->uploadPhoto(businessId, productId, *photo);
    } catch (...) {
        qCWarning(lcProducts, "photo not stored: %s", qUtf8Printable(errorLogText(std::current_exception())));
        co_return photoNote();
    }
    co_return QString();
}

} // namespace verallo
