#include "core/time/spanish_dates.h"

#include <array>

namespace verallo {

namespace {

const std::array<const char*, 12> kMonths = {"enero",      "febrero", "marzo",     "abril",
                                             "mayo",       "junio",   "julio",     "agosto",
                                             "septiembre", "octubre", "noviembre", "diciembre"};
const std::array<const char*, 12> kShortMonths = {"ene", "feb", "mar",  "abr", "may", "jun",
                                                  "jul", "ago", "sept", "oct", "nov", "dic"};
const std::array<const char*, 7> kWeekdays = {"lunes",   "martes", "miércoles", "jueves",
                                              "viernes", "sábado", "domingo"};
const std::array<const char*, 7> kShortWeekdays = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};

template <size_t N> QString nameAt(const std::array<const char*, N>& names, int oneBased) {
    if (oneBased < 1 || oneBased > int(N))
        return QString();
    return QString::fromUtf8(names[size_t(oneBased - 1)]);
}

} // namespace

QString spanishMonthName(int month) {
    return nameAt(kMonths, month);
}

QString spanishShortMonthName(int month) {
    return nameAt(kShortMonths, month);
}

QString spanishWeekdayName(int weekday) {
    return nameAt(kWeekdays, weekday);
}

QString spanishShortWeekdayName(int weekday) {
    return nameAt(kShortWeekdays, weekday);
}

QString dayOfMonthText(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 de %2").arg(date.day()).arg(spanishMonthName(date.month()));
}

QString spanishLongDay(const QDate& date) {
    if (!date.isValid())
        return {};
    return spanishWeekdayName(date.dayOfWeek()) + QLatin1Char(' ') + dayOfMonthText(date);
}

QString spanishShortDay(const QDate& date) {
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ') + spanishShortMonthName(date.month());
}

QString spanishWeekdayShortDay(const QDate& date) {
    if (!date.isValid())
        return {};
    return spanishWeekdayName(date.dayOfWeek()) + QLatin1Char(' ') + spanishShortDay(date);
}

QString spanishShortDate(const QDate& date) {
    if (!date.isValid())
        return {};
    return spanishShortDay(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString spanishShortMonthYear(const QDate& date) {
    if (!date.isValid())
        return {};
    return spanishShortMonthName(date.month()) + QLatin1Char(' ') + QString::number(date.year());
}

} // namespace verallo
