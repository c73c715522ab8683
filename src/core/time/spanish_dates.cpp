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

QString spanishLongDay(const QDate& date) {
    return QStringLiteral("%1 %2 de %3")
        .arg(spanishWeekdayName(date.dayOfWeek()))
        .arg(date.day())
        .arg(spanishMonthName(date.month()));
}

QString spanishShortDay(const QDate& date) {
    return QString::number(date.day()) + QLatin1Char(' ') + spanishShortMonthName(date.month());
}

} // namespace verallo
