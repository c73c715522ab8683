/*
 * Parses one rate object from the server into a RateInfo, strictly: a missing required text or a
 * wrongly typed field throws, and the half-filled result is dropped. The optional fields go
 * through optionalText, which tells "not given" from "given wrongly".
 */
#include "features/payments/data/rate_info.h"

#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/time/server_time.h"

namespace verallo {

namespace {

const QString kRate = QStringLiteral("Rate");

// Absent and null are none; anything but a text is wrong.
std::optional<QString> optionalText(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw FormatException(QStringLiteral("\"%1\" of a rate is not text").arg(QLatin1String(key)));
    return qstr(it->get<std::string>());
}

QDateTime localTime(const QString& iso) {
    const std::optional<QDateTime> parsed = parseServerTime(iso);
    if (!parsed)
        throw FormatException(QStringLiteral("\"fetched_at\" of a rate is not a date-time"), iso);
    return parsed->toLocalTime();
}

} // namespace

RateInfo RateInfo::fromJson(const Json& json) {
    if (!json.is_object())
        throw FormatException(QStringLiteral("A rate is not an object"));
    RateInfo rate;
    rate.currency = requiredText(json, "currency", kRate);
    // Checked but not kept, like "source" below: a malformed rate is refused even where the field
    // is unused.
    requiredText(json, "quote", kRate);
    optionalText(json, "source");
    // Absent or null leaves `value` empty. A 0 is stored as it is, and it is hasValue() that turns
    // it down.
    if (auto value = json.find("value"); value != json.end() && !value->is_null())
        rate.value = decimalFromJson(*value);
    rate.rateId = optionalText(json, "rate_id");
    rate.mode = optionalText(json, "mode");
    if (auto at = optionalText(json, "fetched_at"))
        rate.fetchedAt = localTime(*at);
    return rate;
}

} // namespace verallo
