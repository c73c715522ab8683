#include "core/time/spanish_dates.h"

#include <gtest/gtest.h>

using namespace verallo;

TEST(SpanishDates, ShortFormsFollowTheSpanishLocale) {
    struct Case {
        QDate date;
        const char* day;
        const char* date_;
    };
    for (const Case& c :
         {Case{QDate(2026, 1, 5), "5 ene", "5 ene 2026"}, Case{QDate(2026, 9, 30), "30 sept", "30 sept 2026"},
          Case{QDate(2025, 12, 1), "1 dic", "1 dic 2025"}}) {
        EXPECT_EQ(spanishShortDay(c.date), QString::fromUtf8(c.day));
        EXPECT_EQ(spanishShortDate(c.date), QString::fromUtf8(c.date_));
    }
    EXPECT_EQ(dayOfMonthText(QDate(2026, 3, 5)), QStringLiteral("5 de marzo"));
    EXPECT_TRUE(spanishShortDay(QDate()).isEmpty());
    EXPECT_TRUE(spanishShortMonthName(13).isEmpty());
}
