#pragma once

#include <QDate>
#include <QString>

namespace verallo {

// Spanish names of months and weekdays, as the locale "es" writes them in dates (lower case): QLocale's own
// tables differ between Qt builds, and the texts of the screens must not.

// "enero" .. "diciembre"; empty outside 1..12.
QString spanishMonthName(int month);
// "ene", "feb", ... "sept", ... "dic"; empty outside 1..12.
QString spanishShortMonthName(int month);
// "lunes" .. "domingo"; `weekday` 1 (Monday) .. 7, as QDate::dayOfWeek gives it; empty outside that.
QString spanishWeekdayName(int weekday);
// "lun", "mar", "mié", "jue", "vie", "sáb", "dom": the pattern "EEE"; empty outside 1..7.
QString spanishShortWeekdayName(int weekday);

// "d 'de' MMMM" in Spanish: "7 de marzo"; empty for an invalid date.
QString dayOfMonthText(const QDate& date);
// "lunes 3 de noviembre": the pattern "EEEE d 'de' MMMM".
QString spanishLongDay(const QDate& date);
// "3 nov": the pattern "d MMM".
QString spanishShortDay(const QDate& date);
// "lunes 3 nov": the pattern "EEEE d MMM".
QString spanishWeekdayShortDay(const QDate& date);
// "3 nov 2026": the pattern "d MMM yyyy".
QString spanishShortDate(const QDate& date);
// "nov 2026": the pattern "MMM yyyy".
QString spanishShortMonthYear(const QDate& date);

} // namespace verallo
