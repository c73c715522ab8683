#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class ProductRepository;

// What a picked photo is turned into before it is stored.
struct PhotoLimits {
    int quality = 75;
    int maxWidth = 1080;
    int maxHeight = 1080;
};

// Sources larger than this are refused unless their format can decode straight to the smaller size (JPEG
// can), so a huge PNG never has to be opened whole.
inline constexpr qint64 kMaxPhotoPixels = 40'000'000;
// Picked files larger than this are not read at all.
inline constexpr qint64 kMaxPhotoFileBytes = 40 * 1024 * 1024;

// The picture in `bytes` turned upright and shrunk to fit `box` (never enlarged). Formats that decode
// straight to a smaller size (JPEG) do so; any other source above kMaxPhotoPixels is not opened. Null when
// the bytes are not a picture this build reads or one too large to open.
QImage readPicture(const QByteArray& bytes, QSize box);

// The image in `bytes` turned upright, shrunk to fit the limits (never enlarged), laid on white where it was
// transparent and written as JPEG at the limits' quality. Raises FormatException when the bytes are not an
// image this build reads, or one too large to open.
QByteArray encodePhoto(const QByteArray& bytes, PhotoLimits limits = {});

// Where a product's photo lives in the object store: "<business>/<product>.jpg". Raises ArgumentError unless
// both ids are plain ids (letters, digits, "-" and "_"), so no path is ever made of anything else.
QString productPhotoPath(const QString& businessId, const QString& productId);

// What the product form adds to "Producto guardado." when the photo could not be stored or removed.
QString photoNote();

// Stores the photo change of a saved product: nothing for none, a removal for empty bytes, an upload of the
// JPEG otherwise. Gives the photo note when that failed or took too long (the upload gives up after
// ProductRepository::kPhotoUploadLimit), else the empty text; never raises.
QCoro::Task<QString> storePhotoChange(std::shared_ptr<ProductRepository> repository, QString businessId,
                                      QString productId, std::optional<QByteArray> photo);

} // namespace verallo
