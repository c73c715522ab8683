#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace verallo {

// A photo in a lookup answer larger than this (decoded) is dropped: the answer comes from outside the shop.
inline constexpr qsizetype kMaxHitPhotoBytes = 2 * 1024 * 1024;

// What the server knows of a barcode: a product another shop shared, or one of Open Food Facts.
struct BarcodeHit {
    QString name;
    QString brand;
    QString quantityText;
    QString source;
    // JPEG bytes; none when the answer carried no usable JPEG.
    std::optional<QByteArray> photo;

    // The answer of "lookup_barcode": none unless it is an object whose "found" is exactly true and whose
    // "name" is a non-empty text. The photo is taken only from an "image/jpeg" answer whose "image_base64"
    // decodes cleanly to at most kMaxHitPhotoBytes.
    static std::optional<BarcodeHit> fromRpc(const Json& answer);

    // The name, with the brand before it unless the name already holds the brand (case aside).
    QString fullName() const;
    // "De la base de Verallo", "De Open Food Facts"; none for another source.
    std::optional<QString> sourceLabel() const;

    bool operator==(const BarcodeHit& other) const = default;
};

// An amount and the unit it is counted in, read from a quantity text such as "500 gr" or "1,5 L".
struct QuantityText {
    Decimal amount;
    QString unit;

    bool operator==(const QuantityText& other) const = default;
};

// A number (decimals after "." or ",") followed by letters; the letters lower-cased and the usual spellings
// folded ("gr" to "g", "litros" to "l", "kilos" to "kg", "libras" to "lb"). None unless the amount is above
// 0 and the unit is one of `allowedUnits`.
std::optional<QuantityText> parseQuantityText(const QString& text, const QSet<QString>& allowedUnits);

// What a hit may fill in the product form; each part only when the form leaves it empty.
struct BarcodeFill {
    std::optional<QString> name;
    std::optional<QByteArray> photo;
    // A plain decimal text ("1.5").
    std::optional<QString> packSize;

    bool operator==(const BarcodeFill& other) const = default;
};

// The name when the form's name is blank, the photo when the form has none, and the pack size when the
// form's pack field is blank and the hit's quantity is counted in the form's unit (its text trimmed, compared
// exactly), whole unless the product allows fractions, with at most 3 decimals.
BarcodeFill fillFor(const BarcodeHit& hit, const QString& nameText, const QString& packText,
                    bool allowsFraction, bool hasPhoto, const QSet<QString>& unitValues,
                    const QString& unitText);

} // namespace verallo
