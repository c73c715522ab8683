/*
 * Reads the usage counters out of a JSON answer and reshapes them for display. The parser fills
 * two maps, one of counts per key and day and one of totals per key, and the queries work on those
 * alone. The daily series rebuilds the calendar from the first day and the number of days, filling
 * gaps with zeros. The totals are split by key prefix, so each key lands either among the named
 * counters or among the app versions.
 */
#include "features/platform_admin/data/admin_stats.h"

#include "core/json/json_fields.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

// The closing "v" sets the versions apart from the plain "app:open" counter, which must not match.
const QString kVersionPrefix = QStringLiteral("app:open:v");
// "app:open:" before the version's "v".
constexpr int kVersionCut = 9;
constexpr int kTopVersions = 8;

QDate dayOf(const QString& from) {
    // The date is taken as written, without conversion to local time, so the first day does not
    // shift with the viewer's zone.
    const QDateTime time = QDateTime::fromString(from, Qt::ISODate);
    if (time.isValid())
        return time.date();
    return QDate::fromString(from, Qt::ISODate);
}

} // namespace

qint64 AdminStats::integer(const Json& value) {
    // Whole numbers skip the double below, which could not hold all of them exactly above 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double number = value.get<double>();
        // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN have no integer form
        // and give 0.
        return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
    }
    return 0;
}

AdminStats AdminStats::fromJson(const Json& answer) {
    AdminStats stats;
    const Json& series = fieldOrNull(answer, "series");
    if (series.is_array())
        for (const Json& point : series) {
            const std::optional<QString> key = jsonTextField(point, "key");
            const std::optional<QString> day = jsonTextField(point, "day");
            // A point without its key or day is dropped, while one with a bad count is kept as 0.
            // If a key and day come twice, the last count wins.
            if (key && day)
                stats.series[*key][*day] = integer(fieldOrNull(point, "n"));
        }
    stats.days = int(integer(fieldOrNull(answer, "days")));
    stats.from = jsonTextField(answer, "from").value_or(QString());
    const Json& totals = fieldOrNull(answer, "totals");
    if (totals.is_object())
        for (const auto& [key, count] : totals.items())
            stats.totals[qstr(key)] = integer(count);
    stats.users = integer(fieldOrNull(answer, "users"));
    stats.businesses = integer(fieldOrNull(answer, "businesses"));
    stats.businessesSellingToday = integer(fieldOrNull(answer, "businesses_selling_today"));
    stats.salesToday = integer(fieldOrNull(answer, "sales_today"));
    return stats;
}

QList<QPair<QDate, double>> AdminStats::daily(const QString& key) const {
    QList<QPair<QDate, double>> points;
    const QDate first = dayOf(from);
    if (!first.isValid())
        return points;
    // An unknown key is no error: the list still gets one point per day, all 0.
    const auto counts = series.find(key);
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        qint64 count = 0;
        // The lookup is by text, so it finds only counts stored under the same "yyyy-MM-dd" form.
        if (counts != series.end())
            if (const auto found = counts->second.find(day.toString(Qt::ISODate));
                found != counts->second.end())
                count = found->second;
        points.append({day, double(count)});
    }
    return points;
}

QStringList AdminStats::counterKeys() const {
    QStringList keys;
    for (const auto& [key, count] : totals)
        if (!key.startsWith(kVersionPrefix))
            keys << key;
    return keys;
}

QList<QPair<QString, qint64>> AdminStats::topVersions() const {
    QList<QPair<QString, qint64>> versions;
    // The cut keeps the "v": "app:open:v2.1" from position 9 on is "v2.1".
    for (const auto& [key, count] : totals)
        if (key.startsWith(kVersionPrefix))
            versions.append({key.mid(kVersionCut), count});
    // Stable, so versions with equal counts stay in the text order the map gave them.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return versions.mid(0, kTopVersions);
}

QString statsKeyName(const QString& key) {
    static const std::map<QString, const char*> names{
        {QStringLiteral("app:open"), "Aperturas de la app"},
        {QStringLiteral("app:sale"), "Ventas registradas"},
        {QStringLiteral("app:install"), "Instalaciones"},
        {QStringLiteral("app:update"), "Actualizaciones"},
        {QStringLiteral("app:feedback"), "Comentarios enviados"},
        {QStringLiteral("web:home"), "Visitas a la web"},
        {QStringLiteral("web:descargar"), "Visitas a Descargar"},
        {QStringLiteral("web:catalogo"), "Visitas a catálogos"},
        {QStringLiteral("dl:64"), "Descargas (64 bits)"},
        {QStringLiteral("dl:antiguos"), "Descargas (teléfonos antiguos)"},
        {QStringLiteral("dl:universal"), "Descargas (universal)"},
        {QStringLiteral("dl:fijo"), "Descargas (otras)"}};
    const auto found = names.find(key);
    return found == names.end() ? key : QString::fromUtf8(found->second);
}

} // namespace verallo
