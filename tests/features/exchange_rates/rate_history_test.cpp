/*
 * Runs the rate history provider against the test backend's `exchange_rates` table. Rows are
 * planted straight into that table, `history()` forces a new read, and the tests compare both the
 * rows that come back and the request that asked for them. They also cover the fallback to the
 * kept copy when the server answers 503, and the empty list once the user has no membership.
 */
#include "rates_fixture.h"

#include "features/exchange_rates/data/rate_history.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class RateHistoryTest : public RatesTest {
protected:
    // Invalidates first so that the provider runs again. Without it a second call in the same test
    // could return the value already held and never meet a new fault or a sign-out.
    QList<RateHistoryRow> history() {
        container->invalidate(rateHistoryProvider);
        return await(container->readFuture(rateHistoryProvider).task());
    }
    // A row of `exchange_rates` of any business, fetched on 15 December at `hour`:`minute`.
    void row(const QString& businessId, const char* currency, int value, const char* source, int hour,
             int minute = 0) {
        // Hour and minute are padded to two digits, so 8 becomes "08" and the text stays a valid
        // ISO time.
        backend.table(QStringLiteral("exchange_rates"))
            .push_back(Json{{"id", sstr(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                            {"business_id", sstr(businessId)},
                            {"currency_code", currency},
                            {"cup_per_unit", value},
                            {"source", source},
                            {"fetched_at", sstr(QStringLiteral("2026-12-15T%1:%2:00Z")
                                                    .arg(hour, 2, 10, QLatin1Char('0'))
                                                    .arg(minute, 2, 10, QLatin1Char('0')))}});
    }
};

} // namespace

TEST_F(RateHistoryTest, OnlyThisBusinesssDollarRatesComeBackNewestFirst) {
    const QString elsewhere = QStringLiteral("another-shop");
    // This shop's dollar rows go in as 400, 420, 410, while by time they are 8:00, 11:00 and
    // 10:00. The expected 420, 410, 400 therefore cannot come from insertion order.
    row(business(), "USD", 400, "eltoque", 8);
    row(elsewhere, "USD", 999, "manual", 9);
    row(business(), "EUR", 450, "manual", 10);
    row(business(), "USD", 420, "manual", 11);
    row(elsewhere, "USD", 777, "manual", 12);
    row(business(), "USD", 410, "eltoque", 10);

    const QList<RateHistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].cupPerUnit, Decimal(420));
    EXPECT_TRUE(rows[0].manual);
    EXPECT_EQ(rows[1].cupPerUnit, Decimal(410));
    EXPECT_FALSE(rows[1].manual);
    EXPECT_EQ(rows[2].cupPerUnit, Decimal(400));
    EXPECT_EQ(rows[0].fetchedAt, QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC).toLocalTime());

    // Takes the last logged request, so nothing may call the backend between `history()` and this
    // line.
    const LoggedRequest& read = backend.requests().back();
    EXPECT_EQ(read.path, QStringLiteral("/rest/v1/exchange_rates"));
    const QString query = QUrl::fromPercentEncoding(read.query.toUtf8());
    EXPECT_TRUE(query.contains(QStringLiteral("business_id=eq.") + business())) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("currency_code=eq.USD"))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("order=fetched_at.desc"))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("limit=15"))) << query.toStdString();
}

TEST_F(RateHistoryTest, AtMostFifteenRowsAndTheKeptCopyWhenTheServerCannotBeReached) {
    // Values rise with the minute, from 400 at 9:00 to 419 at 9:19. The newest fifteen are 419
    // down to 405, and 400 to 404 are cut off.
    for (int minute = 0; minute < 20; ++minute)
        row(business(), "USD", 400 + minute, "eltoque", 9, minute);
    const QList<RateHistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows.front().cupPerUnit, Decimal(419));
    EXPECT_EQ(rows.back().cupPerUnit, Decimal(405));

    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/exchange_rates"),
                     Fault::answer(503, Json{{"message", "down"}}));
    EXPECT_EQ(history(), rows);
}

TEST_F(RateHistoryTest, ARowWithoutAValueReadsAsZeroAndWithoutAMembershipThereIsNone) {
    // Built by hand because `row()` fills in the value, the source and the time, which are null
    // here.
    backend.table(QStringLiteral("exchange_rates"))
        .push_back(Json{{"business_id", sstr(business())},
                        {"currency_code", "USD"},
                        {"cup_per_unit", nullptr},
                        {"source", nullptr},
                        {"fetched_at", nullptr}});
    const QList<RateHistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].cupPerUnit, Decimal(0));
    EXPECT_FALSE(rows[0].manual);
    EXPECT_FALSE(rows[0].fetchedAt.has_value());

    await(client->auth().signOut());
    // The outer optional says the provider has a value, the inner one whether there is a
    // membership. Waiting for "loaded, and none" keeps `history()` from running with the old
    // membership still in place.
    runUntil([this] {
        const auto current = container->read(membershipProvider).valueOrNull();
        return current && !*current;
    });
    EXPECT_TRUE(history().isEmpty());
}
