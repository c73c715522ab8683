/*
 * Converts the open shift to and from the JSON text kept on the device, and handles the amounts by
 * payment code inside it. toJson and fromJson must agree on key names and on the form of the time,
 * because one reads what the other wrote. Writing is direct, while reading turns whatever it
 * cannot use into no shift.
 */
#include "features/shifts/data/shift_info.h"

#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"

namespace verallo {

namespace {

// The local time written without a zone, as the device keeps times.
QString localIsoText(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    // A shift started at 14:30 UTC on a device five hours behind ends in "T09:30:00.000", with no
    // Z or offset.
    return QDateTime(local.date(), local.time(), Qt::LocalTime).toString(Qt::ISODateWithMs);
}

} // namespace

// None differs from a stored zero: it means the code was never listed. If a code were repeated,
// the first amount would win.
std::optional<Decimal> amountOf(const CodeAmounts& amounts, const QString& code) {
    for (const auto& [each, amount] : amounts)
        if (each == code)
            return amount;
    return std::nullopt;
}

// Codes should be unique in the list: a repeated one is assigned again here, so its last amount
// stays.
Json codeAmountsJson(const CodeAmounts& amounts) {
    Json object = Json::object();
    for (const auto& [code, amount] : amounts)
        object[sstr(code)] = decimalToJson(amount);
    return object;
}

Json ShiftInfo::toJson() const {
    return Json{{"id", sstr(id)},
                {"started", sstr(localIsoText(startedAt))},
                {"opening", decimalToJson(opening)},
                {"extra", codeAmountsJson(extra)}};
}

QString ShiftInfo::toText() const {
    return qstr(toJson().dump());
}

// The conversions that can raise sit inside the try, which is what lets this be noexcept. A
// missing id or start gives none quietly; bad amounts raise and are logged.
std::optional<ShiftInfo> ShiftInfo::fromJson(const std::optional<QString>& text) noexcept {
    if (!text || text->isEmpty())
        return std::nullopt;
    try {
        const Json copy = Json::parse(sstr(*text));
        if (!copy.is_object() || !copy.contains("id") || !copy["id"].is_string())
            return std::nullopt;
        const Json& started = copy.value("started", Json());
        if (!started.is_string())
            return std::nullopt;
        // A text without a zone is local time; one with a zone is turned into local time.
        const QDateTime local =
            QDateTime::fromString(qstr(started.get<std::string>()), Qt::ISODateWithMs).toLocalTime();
        // Qt reports text it cannot read as an invalid time rather than an exception, so the
        // handler below would not catch it.
        if (!local.isValid())
            return std::nullopt;
        return ShiftInfo{qstr(copy["id"].get<std::string>()), local,
                         Money::parse(copy.value("opening", Json())),
                         parseExtra(copy.value("extra", Json()))};
    } catch (...) {
        // Whatever does not read is no shift: the server's row, when there is one, takes its place.
        qCWarning(lcDatabase).noquote()
            << "the kept shift does not read:" << errorLogText(std::current_exception());
        return std::nullopt;
    }
}

// {"A": "20.5", "B": null} becomes (A, 20.5) and (B, 0). A single bad amount rejects the whole
// object, and through fromJson the whole kept shift.
CodeAmounts ShiftInfo::parseExtra(const Json& value) {
    if (value.is_null())
        return {};
    if (!value.is_object())
        throw FormatException(QStringLiteral("opening floats are not an object"));
    CodeAmounts amounts;
    for (const auto& [code, amount] : value.items()) {
        const std::optional<Decimal> parsed =
            amount.is_null() ? std::optional<Decimal>(Decimal(0)) : Decimal::tryParse(jsonText(amount));
        if (!parsed)
            throw FormatException(QStringLiteral("an opening float is not a decimal"));
        amounts.emplace_back(qstr(code), *parsed);
    }
    return amounts;
}

// Works on a copy: the floats carry over and this shift stays unchanged.
ShiftInfo ShiftInfo::withId(QString newId, QDateTime newStart) const {
    ShiftInfo changed = *this;
    changed.id = std::move(newId);
    changed.startedAt = std::move(newStart);
    return changed;
}

} // namespace verallo
