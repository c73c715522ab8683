/*
 * Reads single values out of a sale row, treating a missing key and an explicit null alike. The
 * other readers take the value that field() returns, so absence reaches them as null and each
 * decides whether that means none or an error.
 */
#include "features/printing/data/sale_fields.h"

#include "core/errors.h"
#include "core/money/money.h"

namespace verallo::sale_fields {

const Json& field(const Json& object, const char* key) {
    // Static because the function returns a reference: a local null would be gone by the time the
    // caller reads it.
    static const Json absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

std::optional<Decimal> optionalAmount(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    return Money::parse(value);
}

std::optional<QString> optionalText(const Json& value, const char* key) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw FormatException(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return qstr(value.get<std::string>());
}

bool textEquals(const Json& value, const char* expected) {
    // The type test comes first, so a null or a number compares as unequal instead of raising.
    return value.is_string() && value.get_ref<const std::string&>() == expected;
}

QDateTime soldAt(const Json& row) {
    const Json& value = field(row, "sold_at");
    if (!value.is_string())
        throw FormatException(QStringLiteral("\"sold_at\" is missing or not a text"));
    const QString text = qstr(value.get<std::string>());
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw FormatException(QStringLiteral("\"sold_at\" is not a time"), text);
    return parsed.toLocalTime();
}

std::optional<qint64> saleNumber(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw FormatException(QStringLiteral("\"sale_number\" is not a number"));
    // The fraction is cut off, not rounded: 37.9 gives 37.
    return Money::parse(value).truncate().toInt64();
}

} // namespace verallo::sale_fields
