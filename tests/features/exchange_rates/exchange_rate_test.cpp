/*
 * Checks what a rate derives from its own fields, staleness and source label, on values built in
 * memory against the one fixed fetch time.
 */
#include "features/exchange_rates/data/exchange_rate.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

const QDateTime kFetched(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);

ExchangeRate rate(const char* source, bool stale = false) {
    return ExchangeRate(QStringLiteral("r-1"), Decimal(410), QLatin1String(source), kFetched, std::nullopt,
                        stale);
}

TEST(ExchangeRate, IsStaleAfterTwoHoursOrWhenTheServerSaysSo) {
    struct Case {
        qint64 secondsLater;
        bool flagged;
        bool stale;
    };
    // The limit itself is still fresh: an age of 7200 seconds passes and 7201 does not. The
    // server's flag wins even at age zero, and a clock 60 seconds behind the fetch reads as fresh.
    const Case cases[] = {
        {119 * 60, false, false}, {7200, false, false}, {7201, false, true},
        {0, true, true},          {-60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsLater);
        EXPECT_EQ(rate("eltoque", c.flagged).isStale(kFetched.addSecs(c.secondsLater)), c.stale);
    }
}

TEST(ExchangeRate, OnlyAManualSourceIsManual) {
    struct Case {
        const char* source;
        bool manual;
        const char* label;
    };
    // The match is case-sensitive, so "Manual" is labelled like a downloaded rate.
    const Case cases[] = {
        {"manual", true, "manual"},
        {"eltoque", false, "elTOQUE"},
        {"Manual", false, "elTOQUE"},
        {"", false, "elTOQUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(rate(c.source).isManual(), c.manual);
        EXPECT_EQ(rate(c.source).sourceLabel(), QLatin1String(c.label));
    }
}

} // namespace
