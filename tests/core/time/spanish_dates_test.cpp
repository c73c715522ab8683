/*
 * Checks the Spanish wording of days, months and weekdays against fixed strings, accents included.
 * One table runs the same date through four formatters, and the lines after it cover dates with a
 * year and input outside the valid range.
 */
#include "core/time/spanish_dates.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

TEST(SpanishDatesTest, DaysAreWrittenAsTheSpanishLocaleWritesThem) {
    struct Case {
        QDate date;
        const char* longDay;
        const char* shortDay;
        const char* shortWeekday;
        const char* weekdayShortDay;
    };
    for (const Case& c :
         {Case{QDate(2026, 12, 14), "lunes 14 de diciembre", "14 dic", "lun", "lunes 14 dic"},
          Case{QDate(2026, 9, 2), "miércoles 2 de septiembre", "2 sept", "mié", "miércoles 2 sept"},
          Case{QDate(2027, 1, 9), "sábado 9 de enero", "9 ene", "sáb", "sábado 9 ene"},
          Case{QDate(2027, 3, 7), "domingo 7 de marzo", "7 mar", "dom", "domingo 7 mar"}}) {
        EXPECT_EQ(spanishLongDay(c.date), QString::fromUtf8(c.longDay));
        EXPECT_EQ(spanishShortDay(c.date), QString::fromUtf8(c.shortDay));
        EXPECT_EQ(spanishShortWeekdayName(c.date.dayOfWeek()), QString::fromUtf8(c.shortWeekday));
        EXPECT_EQ(spanishWeekdayShortDay(c.date), QString::fromUtf8(c.weekdayShortDay));
    }
    EXPECT_EQ(spanishShortDate(QDate(2026, 9, 30)), QStringLiteral("30 sept 2026"));
    // An invalid date gives an empty string, as do month 13 and weekdays 0 and 8; weekdays run
    // from 1 for Monday to 7.
    EXPECT_EQ(spanishShortDate(QDate()), QString());
    EXPECT_EQ(spanishShortMonthYear(QDate(2027, 2, 5)), "feb 2027");
    EXPECT_EQ(spanishMonthName(13), QString());
    EXPECT_EQ(spanishWeekdayName(0), QString());
    EXPECT_EQ(spanishShortWeekdayName(8), QString());
}

} // namespace
