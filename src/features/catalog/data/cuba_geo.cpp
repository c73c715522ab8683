/*
 * Builds the province map from a bundled JSON resource: the file's bytes are decoded as UTF-8,
 * parsed, and checked province by province. Any structural fault throws, so callers get a whole
 * map or none, never a partial one.
 */
#include "features/catalog/data/cuba_geo.h"

#include "core/errors.h"
#include "core/json/json.h"

#include <QFile>

namespace verallo {

namespace {

// The type is checked first because reading a non-string as a string would throw; dumping a string
// would keep its quotes.
QString nameOf(const Json& element) {
    return element.is_string() ? qstr(element.get<std::string>()) : qstr(element.dump());
}

} // namespace

GeoMap parseGeo(const QString& text) {
    Json root;
    try {
        root = Json::parse(sstr(text));
    } catch (const Json::parse_error& e) {
        // Rethrown as FormatException so that bad syntax and a wrong shape reach callers as one
        // type.
        throw FormatException(QStringLiteral("The province list is not valid JSON: ") +
                              QString::fromUtf8(e.what()));
    }
    if (!root.is_object())
        throw FormatException(QStringLiteral("The province list is not a JSON object"));

    GeoMap map;
    for (const auto& [province, value] : root.items()) {
        if (!value.is_array())
            throw FormatException(QStringLiteral("The municipalities of a province are not a list"),
                                  qstr(province));
        QStringList municipalities;
        municipalities.reserve(qsizetype(value.size()));
        for (const Json& element : value)
            municipalities.append(nameOf(element));
        map.insert(qstr(province), std::move(municipalities));
    }
    return map;
}

GeoMap loadGeoAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Unable to load asset: ") + path);
    return parseGeo(QString::fromUtf8(file.readAll()));
}

// Nothing is awaited, so the file is read and parsed in one go.
QCoro::Task<GeoMap> loadCubaGeo(Ref&) {
    co_return loadGeoAsset(QString::fromLatin1(kCubaGeoAsset));
}

} // namespace verallo
