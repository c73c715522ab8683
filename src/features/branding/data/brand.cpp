/*
 * Converts the brand between its JSON form and the Brand struct, and supplies the fixed choices,
 * image paths and Spanish rename texts that go with it. Reading is strict about types but lenient
 * about gaps: a null or absent key counts as unset. Writing puts out unset optionals as null and
 * blank texts as "", so clearing a field is sent as a value too. Nothing here keeps state beyond
 * constants built on first use.
 */
#include "features/branding/data/brand.h"

#include "core/errors.h"

#include <QRegularExpression>

namespace verallo {

namespace {

// An absent key falls back to null and so takes the same path as an explicit null. `brand` must
// already be an object, because value() throws on other JSON types; fromJson() checks that first.
std::optional<QString> optionalText(const Json& brand, const char* key) {
    const Json value = brand.value(key, Json());
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw FormatException(QStringLiteral("The brand's \"%1\" is not text").arg(QLatin1String(key)));
    return qstr(value.get<std::string>());
}

// Keeps unset and empty apart: no value becomes null, while an empty text stays "".
Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(sstr(*text)) : Json(nullptr);
}

} // namespace

Brand Brand::fromJson(const Json& brand) {
    Brand out;
    if (brand.is_null())
        return out;
    if (!brand.is_object())
        throw FormatException(QStringLiteral("The brand is not an object"));
    out.accent = optionalText(brand, "accent");
    out.tagline = optionalText(brand, "tagline").value_or(QString());
    out.promoText = optionalText(brand, "promo_text").value_or(QString());
    out.logoUrl = optionalText(brand, "logo_url");
    out.coverUrl = optionalText(brand, "cover_url");
    const Json banners = brand.value("banner_urls", Json());
    if (!banners.is_null()) {
        if (!banners.is_array())
            throw FormatException(QStringLiteral("The brand's banners are not a list"));
        // The order is kept, since a banner is later replaced or removed by its position in this
        // list.
        for (const Json& banner : banners) {
            if (!banner.is_string())
                throw FormatException(QStringLiteral("A banner of the brand is not text"));
            out.bannerUrls << qstr(banner.get<std::string>());
        }
    }
    return out;
}

Json Brand::toJson() const {
    Json banners = Json::array();
    for (const QString& banner : bannerUrls)
        banners.push_back(sstr(banner));
    // Trimming happens only in the object sent; the struct keeps the text as typed, outer spaces
    // included.
    return Json{{"accent", textOrNull(accent)},
                {"tagline", sstr(tagline.trimmed())},
                {"promo_text", sstr(promoText.trimmed())},
                {"logo_url", textOrNull(logoUrl)},
                {"cover_url", textOrNull(coverUrl)},
                {"banner_urls", banners}};
}

const QStringList& accentPalette() {
    static const QStringList palette{
        QStringLiteral("#007AFF"), QStringLiteral("#34C759"), QStringLiteral("#FF9500"),
        QStringLiteral("#FF2D55"), QStringLiteral("#AF52DE"), QStringLiteral("#5856D6"),
        QStringLiteral("#32ADE6"), QStringLiteral("#8E6E53"), QStringLiteral("#1C1C1E")};
    return palette;
}

QColor accentColor(const QString& hex) {
    // QColor alone would also take names such as "red" and short forms such as "#FFF"; the pattern
    // turns both into an invalid colour.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(hex).hasMatch())
        return QColor();
    return QColor(hex);
}

const QList<std::pair<QString, QString>>& businessTimeZones() {
    static const QList<std::pair<QString, QString>> zones{
        {QStringLiteral("America/Havana"), QStringLiteral("Cuba (La Habana)")},
        {QStringLiteral("America/Mexico_City"), QString::fromUtf8("México (Ciudad de México)")},
        {QStringLiteral("America/Bogota"), QString::fromUtf8("Colombia (Bogotá)")},
        {QStringLiteral("America/Panama"), QString::fromUtf8("Panamá")},
        {QStringLiteral("America/New_York"), QStringLiteral("Estados Unidos (Nueva York)")},
        {QStringLiteral("Europe/Madrid"), QString::fromUtf8("España (Madrid)")},
        {QStringLiteral("UTC"), QStringLiteral("UTC")},
    };
    return zones;
}

// For business "b1", slot "logo" and 1700000000000 the result is
// "b1/brand/logo-1700000000000.jpg". Because of the time, a later upload to the same slot gets
// another path.
QString brandImagePath(const QString& businessId, const QString& slot, qint64 epochMs) {
    return businessId + QStringLiteral("/brand/") + slot + QLatin1Char('-') + QString::number(epochMs) +
           QStringLiteral(".jpg");
}

QString renameSubtitle(int left) {
    return left < 1 ? QStringLiteral("Sin cambios disponibles por ahora")
                    : QStringLiteral("Toca para cambiar el nombre");
}

QString renameFooter(int left) {
    if (left < 1)
        return QString::fromUtf8(
            "Ya usaste tus 2 cambios de los últimos 30 días. Podrás cambiarlo de nuevo más "
            "adelante.");
    // Here `left` is at least 1, and only exactly 1 takes the singular: "1 vez", but "2 veces".
    return QStringLiteral("Puedes cambiarlo ") + QString::number(left) + QLatin1Char(' ') +
           (left == 1 ? QStringLiteral("vez") : QStringLiteral("veces")) +
           QString::fromUtf8(" más en los próximos 30 días (máximo 2 cada 30 días).");
}

// Zero has no text of its own and takes the plural: "Te quedan 0 cambios este mes."
QString renamedMessage(int left) {
    return QStringLiteral("Nombre cambiado. Te quedan ") + QString::number(left) + QLatin1Char(' ') +
           (left == 1 ? QStringLiteral("cambio") : QStringLiteral("cambios")) + QStringLiteral(" este mes.");
}

} // namespace verallo
