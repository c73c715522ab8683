/*
 * Reads single values out of JSON, with a function for each way of treating a missing or mistyped
 * field: a shared null, a FormatException or an empty optional.
 */
#include "core/json/json_fields.h"

#include "core/errors.h"

namespace verallo {

QString jsonText(const Json& value) {
    return value.is_string() ? qstr(value.get<std::string>()) : qstr(value.dump());
}

const Json& fieldOrNull(const Json& object, const char* key) {
    // The static null outlives the call, so a reference to it can be returned; a reference to a
    // found value lives only as long as the object does.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

QString requiredText(const Json& object, const char* key, const QString& what) {
    auto it = object.find(key);
    // find gives end() for a non-object too, so that case raises the same error.
    if (it == object.end() || !it->is_string())
        throw FormatException(QStringLiteral("%1 without a text \"%2\"").arg(what, QLatin1String(key)));
    return qstr(it->get<std::string>());
}

std::optional<QString> jsonTextField(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return qstr(it->get<std::string>());
}

std::optional<QDateTime> parseServerTime(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return parseServerTime(qstr(value.get<std::string>()));
}

Json textOrNull(const std::optional<QString>& value) {
    return value ? Json(sstr(*value)) : Json(nullptr);
}

} // namespace verallo
