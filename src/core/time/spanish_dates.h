#pragma once

#include <QDate>
#include <QString>

namespace verallo {

// The Spanish name of `month` (1..12) in lower case ("enero"); empty outside that range.
QString spanishMonthName(int month);
// "d 'de' MMMM" in Spanish: "7 de marzo"; empty for an invalid date.
QString dayOfMonthText(const QDate& date);

} // namespace verallo
