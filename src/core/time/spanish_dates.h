#pragma once

#include <QDate>
#include <QString>

namespace verallo {

// The Spanish name of `month` (1..12) in lower case ("enero"); empty outside that range.
QString spanishMonthName(int month);
// "ene", "feb", ... "sept", ... "dic", as the locale "es" abbreviates them; empty outside 1..12.
QString spanishShortMonthName(int month);

// "d 'de' MMMM" in Spanish: "7 de marzo"; empty for an invalid date.
QString dayOfMonthText(const QDate& date);
// "d MMM": "3 nov"; empty for an invalid date.
QString spanishShortDay(const QDate& date);
// "d MMM yyyy": "3 nov 2026"; empty for an invalid date.
QString spanishShortDate(const QDate& date);

} // namespace verallo
