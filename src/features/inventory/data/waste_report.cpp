/*
 * Reads the waste report of a chosen period and prepares its records for display. The provider's
 * key is a period code, which is decoded, turned into two UTC instants for the business day of the
 * moment, and sent with the business id. Each element of the answer becomes a `WasteRecord`, whose
 * text methods format it and whose costs `wasteTotal` adds up. The label, code and bounds
 * functions each switch over the same periods, so a new period must be added to all three and to
 * `wastePeriods`.
 */
#include "features/inventory/data/waste_report.h"

#include "core/async/timeout.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"

#include <QLocale>

#include <chrono>

namespace verallo {

namespace {

constexpr std::chrono::milliseconds kReportLimit{30000};
const QString kRecord = QStringLiteral("Waste record");

// Takes the business's midnight of `day` and converts it to UTC, so bounds do not depend on the
// computer's time zone.
QDateTime startOf(const QDate& day) {
    return businessUtc(businessWall(day));
}

// An empty text is kept as a value here; missing and null give none.
std::optional<QString> optionalText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return jsonText(*it);
}

QCoro::Task<QList<WasteRecord>> readReport(Ref& ref, QString code) {
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    const std::optional<WastePeriod> period = wastePeriodFromCode(code);
    // An unknown code is treated like a missing right: an empty list and no call, not an error.
    if (!membership || !membership->isAdmin() || !period)
        co_return QList<WasteRecord>{};
    // "Today" is the business's date, which near midnight can differ from the computer's.
    const auto [from, to] = wastePeriodBounds(*period, businessNow().date());
    const Json answer =
        co_await client
            ->rpc(QStringLiteral("waste_report"), Json{{"p_business", sstr(membership->businessId())},
                                                       {"p_from", sstr(utcIsoText(from))},
                                                       {"p_to", sstr(utcIsoText(to))}})
            .timeout(kReportLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("The waste report is not a list"));
    QList<WasteRecord> records;
    // A record that cannot be read throws and fails the whole report, so a total is not shown with
    // a record silently missing from it.
    for (const Json& element : answer)
        records.append(WasteRecord::fromJson(element));
    co_return records;
}

} // namespace

const QList<WastePeriod>& wastePeriods() {
    static const QList<WastePeriod> periods{WastePeriod::Today, WastePeriod::Week, WastePeriod::Month,
                                            WastePeriod::LastMonth, WastePeriod::Year};
    return periods;
}

QString wastePeriodLabel(WastePeriod period) {
    switch (period) {
    case WastePeriod::Today:
        return QStringLiteral("Hoy");
    case WastePeriod::Week:
        return QStringLiteral("7 días");
    case WastePeriod::Month:
        return QStringLiteral("Este mes");
    case WastePeriod::LastMonth:
        return QStringLiteral("Mes pasado");
    case WastePeriod::Year:
        return QStringLiteral("Este año");
    }
    // Reached only for a value outside the enumerators; the result is then an empty text.
    return {};
}

QString wastePeriodCode(WastePeriod period) {
    switch (period) {
    case WastePeriod::Today:
        return QStringLiteral("today");
    case WastePeriod::Week:
        return QStringLiteral("week");
    case WastePeriod::Month:
        return QStringLiteral("month");
    case WastePeriod::LastMonth:
        return QStringLiteral("last_month");
    case WastePeriod::Year:
        return QStringLiteral("year");
    }
    return {};
}

std::optional<WastePeriod> wastePeriodFromCode(const QString& code) {
    // Searches the listed periods by their code, so both directions share one table of texts. A
    // period absent from `wastePeriods` would have a code that does not read back.
    for (WastePeriod period : wastePeriods())
        if (wastePeriodCode(period) == code)
            return period;
    return std::nullopt;
}

// The end is the first instant after the period, so neighbouring periods neither overlap nor leave
// a gap. With today the 15th, Week runs from the start of the 9th to the start of the 16th: today
// and the six days before it. Month and Year run to the end of the calendar period, past today.
std::pair<QDateTime, QDateTime> wastePeriodBounds(WastePeriod period, const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    switch (period) {
    case WastePeriod::Today:
        return {startOf(today), startOf(today.addDays(1))};
    case WastePeriod::Week:
        return {startOf(today.addDays(-6)), startOf(today.addDays(1))};
    case WastePeriod::Month:
        return {startOf(monthStart), startOf(monthStart.addMonths(1))};
    case WastePeriod::LastMonth:
        // addMonths crosses the year: in January this starts on 1 December of the year before.
        return {startOf(monthStart.addMonths(-1)), startOf(monthStart)};
    case WastePeriod::Year:
        return {startOf(yearStart), startOf(yearStart.addYears(1))};
    }
    return {};
}

WasteRecord WasteRecord::fromJson(const Json& json) {
    if (!json.is_object())
        throw FormatException(kRecord + QStringLiteral(" is not an object"));
    WasteRecord record;
    record.name = requiredText(json, "name", kRecord);
    // A missing "at" is handed over as null and refused just below like an unreadable one, since a
    // record without a time cannot be placed in a period.
    const std::optional<QDateTime> at = parseServerTime(json.value("at", Json(nullptr)));
    if (!at)
        throw FormatException(kRecord + QStringLiteral(" without a time \"at\""));
    record.at = *at;
    record.quantity = Money::parse(json.value("quantity", Json(nullptr)));
    record.unit = optionalText(json, "unit");
    record.costCup = Money::parse(json.value("cost_cup", Json(nullptr)));
    // Missing texts become empty, which `subtitle` leaves out together with their separator.
    record.reason = optionalText(json, "reason").value_or(QString());
    record.byName = optionalText(json, "by_name").value_or(QString());
    return record;
}

QString WasteRecord::quantityText() const {
    return Money::qty(quantity) + QLatin1Char(' ') + unit.value_or(QString());
}

QString WasteRecord::subtitle() const {
    QStringList parts;
    if (!reason.isEmpty())
        parts << reason;
    if (!byName.isEmpty())
        parts << byName;
    // The time is always added, so the line is not empty even without reason and author. It is
    // shown in the computer's time zone.
    parts << QLocale(QLocale::Spanish).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
    return parts.join(QStringLiteral(" · "));
}

Decimal wasteTotal(const QList<WasteRecord>& records) {
    Decimal total;
    for (const WasteRecord& record : records)
        total = total + record.costCup;
    return total;
}

const Family<FutureProvider<QList<WasteRecord>>, QString> wasteReportProvider{
    "wasteReport", [](Ref& ref, const QString& code) { return readReport(ref, code); },
    Lifetime::autoDispose};

} // namespace verallo
