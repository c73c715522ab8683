#include "core/json/json_fields.h"

#include "core/errors.h"

namespace verallo {

QString jsonText(const Json& value) {
    return value.is_string() ? qstr(value.get<std::string>()) : qstr(value.dump());
}

QString requiredText(const Json& object, const char* key, const QString& what) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw FormatException(QStringLiteral("%1 without a text \"%2\"").arg(what, QLatin1String(key)));
    return qstr(it->get<std::string>());
}

std::optional<QDateTime> parseServerTime(const QString& text) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = QDateTime(parsed.date(), parsed.time(), Qt::UTC);
    return parsed;
}

std::optional<QDateTime> parseServerTime(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return parseServerTime(qstr(value.get<std::string>()));
}

} // namespace verallo
