#pragma once

#include <QDate>
#include <QString>

namespace verallo {

// The Spanish name of `month` (1..12) in lower case ("enero"); empty outside that range.
QString spanishMonthName(int month);
// The abbreviated Spanish name of `month` (1..12), without a dot: "ene", "sept"; empty outside that range.
QString spanishShortMonth(int month);
// "d MMM" in Spanish without dots: "5 feb"; empty for an invalid date.
QString shortDayMonthText(const QDate& date);
// "d MMM yyyy" in Spanish without dots: "5 feb 2027"; empty for an invalid date.
QString shortDateText(const QDate& date);
// "MMM yyyy" in Spanish without dots: "feb 2027"; empty for an invalid date.
QString shortMonthYearText(const QDate& date);
// "d 'de' MMMM" in Spanish: "7 de marzo"; empty for an invalid date.
QString dayOfMonthText(const QDate& date);

} // namespace verallo
