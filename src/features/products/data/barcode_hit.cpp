/*
 * Turns the server's answer about a barcode into a checked BarcodeHit, then works out which empty
 * fields of the product form it may fill. fromRpc() treats the JSON as untyped: a missing or
 * mistyped text becomes empty, and only a missing name rejects an answer that was found. fillFor()
 * takes the form's current state, has parseQuantityText() read the pack quantity, and returns the
 * proposals without changing the form.
 */
#include "features/products/data/barcode_hit.h"

#include <QRegularExpression>

#include <map>

namespace verallo {

namespace {

// A missing key, a null and a value of another type all give an empty string, so callers need only
// one test.
QString textOf(const Json& answer, const char* key) {
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

std::optional<QByteArray> photoOf(const Json& answer) {
    if (textOf(answer, "image_mime") != QLatin1String("image/jpeg"))
        return std::nullopt;
    auto it = answer.find("image_base64");
    if (it == answer.end() || !it->is_string())
        return std::nullopt;
    // Bound by reference so that an oversized text is measured without being copied. The limit
    // works out at (2097152 + 2) / 3 * 4 = 2796204 characters.
    const std::string& encoded = it->get_ref<const std::string&>();
    // Four characters carry three bytes: a text this long cannot decode to a photo we keep.
    if (qsizetype(encoded.size()) > (kMaxHitPhotoBytes + 2) / 3 * 4)
        return std::nullopt;
    // Without the abort option Qt skips invalid characters and would return bytes from a damaged
    // text.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(encoded), QByteArray::AbortOnBase64DecodingErrors);
    // The decoded size is checked again because the text limit rounds up to whole groups: 2796204
    // characters can carry 2097153 bytes, one too many.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxHitPhotoBytes)
        return std::nullopt;
    return decoded.decoded;
}

// Only spellings that need folding are listed; a unit not found here, such as "ml", goes on
// unchanged to the allowed-units test.
const std::map<QString, QString>& unitSpellings() {
    static const std::map<QString, QString> spellings{
        {QStringLiteral("gr"), QStringLiteral("g")},      {QStringLiteral("grs"), QStringLiteral("g")},
        {QStringLiteral("lt"), QStringLiteral("l")},      {QStringLiteral("lts"), QStringLiteral("l")},
        {QStringLiteral("litro"), QStringLiteral("l")},   {QStringLiteral("litros"), QStringLiteral("l")},
        {QStringLiteral("kilo"), QStringLiteral("kg")},   {QStringLiteral("kilos"), QStringLiteral("kg")},
        {QStringLiteral("libras"), QStringLiteral("lb")},
    };
    return spellings;
}

} // namespace

std::optional<BarcodeHit> BarcodeHit::fromRpc(const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    auto found = answer.find("found");
    if (found == answer.end() || !found->is_boolean() || !found->get<bool>())
        return std::nullopt;
    BarcodeHit hit;
    hit.name = textOf(answer, "name");
    if (hit.name.isEmpty())
        return std::nullopt;
    hit.brand = textOf(answer, "brand");
    hit.quantityText = textOf(answer, "quantity_text");
    hit.source = textOf(answer, "source");
    hit.photo = photoOf(answer);
    return hit;
}

QString BarcodeHit::fullName() const {
    // A name "Leche Nela" with brand "NELA" stays as it is, while "Leche" becomes "NELA Leche".
    if (brand.isEmpty() || name.toLower().contains(brand.toLower()))
        return name;
    return brand + QLatin1Char(' ') + name;
}

std::optional<QString> BarcodeHit::sourceLabel() const {
    if (source == QLatin1String("verallo"))
        return QStringLiteral("De la base de Verallo");
    if (source == QLatin1String("open_food_facts"))
        return QStringLiteral("De Open Food Facts");
    return std::nullopt;
}

std::optional<QuantityText> parseQuantityText(const QString& text, const QSet<QString>& allowedUnits) {
    // Anchored at both ends, so a text with anything more than one number and one word, such as "6
    // x 330 ml", is refused rather than half read.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]+(?:[.,][0-9]+)?)\\s*([a-zA-Z]+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<Decimal> amount =
        Decimal::tryParse(match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')));
    QString unit = match.captured(2).toLower();
    if (auto spelled = unitSpellings().find(unit); spelled != unitSpellings().end())
        unit = spelled->second;
    // The unit is tested after lower-casing and folding, so `allowedUnits` must hold the short
    // lower-case forms: "500 GR" passes as "g".
    if (!amount || amount->sign() <= 0 || !allowedUnits.contains(unit))
        return std::nullopt;
    return QuantityText{*amount, unit};
}

BarcodeFill fillFor(const BarcodeHit& hit, const QString& nameText, const QString& packText,
                    bool allowsFraction, bool hasPhoto, const QSet<QString>& unitValues,
                    const QString& unitText) {
    BarcodeFill fill;
    const std::optional<QuantityText> quantity = parseQuantityText(hit.quantityText, unitValues);
    const std::optional<int> decimals = quantity ? quantity->amount.scale() : std::nullopt;
    // "500 gr" on a product sold in "g" gives the pack size "500"; "1,5 L" on one sold in "l"
    // gives "1.5", but only when fractions are allowed. A quantity without a known scale does not
    // fit.
    const bool packFits = quantity && quantity->unit == unitText.trimmed() &&
                          (quantity->amount.isInteger() || allowsFraction) && decimals && *decimals <= 3;
    if (nameText.trimmed().isEmpty())
        fill.name = hit.fullName();
    if (!hasPhoto && hit.photo)
        fill.photo = hit.photo;
    if (packFits && packText.trimmed().isEmpty())
        fill.packSize = quantity->amount.toString();
    return fill;
}

} // namespace verallo
