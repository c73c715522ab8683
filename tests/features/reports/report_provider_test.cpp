/*
 * Runs the report provider against the test backend and a local database, from the remote calls to
 * the finished PeriodReport. A read sends four calls, joins their answers, adds the sales this
 * device has not sent yet and keeps a copy for when the server is down. The tests write sales into
 * the server's tables, read the report, then change faults, connection or clock and read it again.
 * An already read provider has to be invalidated to ask the server again, while unsent sales reach
 * it without that.
 */
#include "reports_fixture.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The day chosen within the month doesn't matter. With the fixture's clock on 15 December this is
// the running month, so November is compared on its first fifteen days.
const Period kDecember = Period::month(QDate(2026, 12, 15));

TEST_F(ReportsTest, TheFourCallsCarryThePeriodsBoundsAsInstantsOfTheBusinessClock) {
    report(kDecember);
    const QList<Json> reports = callsOf("sales_report");
    ASSERT_EQ(reports.size(), 2);
    // Havana is on standard time (UTC-5) from November on.
    const Json december{{"p_business", sstr(business())},
                        {"p_from", "2026-12-01T05:00:00.000Z"},
                        {"p_to", "2027-01-01T05:00:00.000Z"},
                        {"p_granularity", "day"}};
    // November starts at 04:00 UTC because its first midnight still falls in daylight time
    // (UTC-4); the clocks go back later that night. It ends at the very instant December begins.
    const Json november{{"p_business", sstr(business())},
                        {"p_from", "2026-11-01T04:00:00.000Z"},
                        {"p_to", "2026-12-01T05:00:00.000Z"},
                        {"p_granularity", "day"}};
    // The calls for the current and the previous period may arrive in either order, so both orders
    // are accepted.
    EXPECT_TRUE((reports[0] == december && reports[1] == november) ||
                (reports[1] == december && reports[0] == november));
    // The other two calls take the same bounds without a granularity. The copy for the categories
    // must be made before the limit is added, as that call carries no limit.
    Json top = december;
    top.erase("p_granularity");
    Json categories = top;
    top["p_limit"] = 10;
    EXPECT_EQ(callsOf("top_products"), QList<Json>{top});
    EXPECT_EQ(callsOf("sales_by_category"), QList<Json>{categories});

    // Both calls for the year come after those for December, so the last one belongs to the year
    // whichever of the two it is.
    const Period year = Period::year(QDate(2026, 3, 1));
    report(year);
    EXPECT_EQ(callsOf("sales_report").last()["p_granularity"], "month");
}

TEST_F(ReportsTest, TheReportAddsThisDevicesUnsentSalesOfThePeriod) {
    // Product 0 costs 180 and product 3 costs 320, so December holds 2 x 180 = 360 and 1.5 x 320 =
    // 480. The second sale is still unpaid, which is why 480 is also the pending amount.
    recordSale(0, "2", utc(2026, 12, 14));
    recordSale(3, "1.5", utc(2026, 12, 2), true);
    // Last month, the same first days and later ones.
    recordSale(2, "1", utc(2026, 11, 3));
    // Falls after the fifteenth of November, so its 5 x 240 = 1200 must not show in the previous
    // revenue.
    recordSale(2, "5", utc(2026, 11, 25));
    const PeriodReport server = report(kDecember);
    EXPECT_EQ(server.current.salesCount(), 2);
    EXPECT_EQ(server.current.revenue(), Decimal(360 + 480));
    EXPECT_EQ(server.current.pending(), Decimal(480));
    // Costs of two thirds of the price, cut to whole pesos: 120 for the cola, 213 for the rice.
    EXPECT_EQ(server.current.cost(), Decimal::parse("559.5"));
    // December is under way: November is cut after its fifteenth day.
    EXPECT_EQ(server.previous.revenue(), Decimal(240));
    ASSERT_FALSE(server.topProducts.isEmpty());
    // Rice leads by revenue, 480 against 360, although fewer units of it were sold: 1.5 against 2.
    EXPECT_EQ(server.topProducts[0].name, "Arroz");
    EXPECT_FALSE(server.savedAt.has_value());

    // Keeps the provider alive until the end of the test, so that it can follow the sales made
    // below.
    const ProviderSubscription watching =
        container->listen(reportProvider(kDecember), [](const AsyncValue<PeriodReport>&) {});
    goOfflineForSales();
    sell(Cart().add(lineOf(1, "1")));
    // An unsent sale dated 20 November: it must not count for December, and the previous period
    // must stay as it was too.
    enqueueSale(0, 1, Json{{"p_sold_at", "2026-11-20T15:00:00.000Z"}});
    // Being loaded is not enough to stop, since the provider may still hold the report without the
    // unsent sale. The wait ends once exactly one is counted.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto state = container->read(reportProvider(kDecember));
        return state.hasValue() && !state.isLoading() && state.valueOrNull()->current.pendingCount() == 1;
    }));
    const PeriodReport withUnsent = *container->read(reportProvider(kDecember)).valueOrNull();
    EXPECT_EQ(withUnsent.current.revenue(), Decimal(360 + 480 + 150));
    EXPECT_EQ(withUnsent.current.salesCount(), 3);
    EXPECT_EQ(withUnsent.current.collected(), server.current.collected());
    EXPECT_EQ(withUnsent.previous, server.previous);
}

TEST_F(ReportsTest, AnAnswerThatDoesNotReadKeepsTheGoodCopyAndSaysSo) {
    recordSale(0, "2", utc(2026, 12, 14));
    const PeriodReport good = report(kDecember);
    // Reading the good report has stored it under this key. The text is held to compare it after
    // each bad answer.
    const std::optional<QString> kept = keptCopy(reportKey(business(), kDecember));
    ASSERT_TRUE(kept.has_value());

    // The server answers something else than rows: an object, and a row without its date.
    for (const Json& bad : {Json{{"rows", Json::array()}}, Json::array({Json{{"sales_count", 1}}})}) {
        SCOPED_TRACE(bad.dump());
        // Removes the fault of the round before, so that the second bad answer is the one served.
        backend.clearFaults();
        backend.addFault("POST", rpcPath(QStringLiteral("sales_report")), Fault::answer(200, bad));
        container->invalidate(reportProvider(kDecember));
        const AsyncValue<PeriodReport> state = reportState(kDecember);
        // A status of 200 with unreadable content is an error and doesn't fall back on the copy,
        // unlike the 502 further down.
        ASSERT_TRUE(state.hasError());
        EXPECT_THROW(std::rethrow_exception(state.error()), FormatException);
        EXPECT_EQ(keptCopy(reportKey(business(), kDecember)), kept);
    }

    // Offline later, the good copy answers, with the time it was saved.
    backend.clearFaults();
    // Moves the clock away from the moment of saving. Otherwise the saved time and the present one
    // would be equal and the last check could not tell them apart.
    clock.advance(1h);
    for (const char* procedure : {"sales_report", "top_products", "sales_by_category"})
        backend.addFault("POST", rpcPath(QLatin1String(procedure)),
                         Fault::answer(502, Json{{"message", "down"}}));
    container->invalidate(reportProvider(kDecember));
    const AsyncValue<PeriodReport> offline = reportState(kDecember);
    ASSERT_TRUE(offline.hasValue() && !offline.hasError());
    EXPECT_EQ(offline.valueOrNull()->current, good.current);
    ASSERT_TRUE(offline.valueOrNull()->savedAt.has_value());
    EXPECT_EQ(offline.valueOrNull()->savedAt->toUTC(), clock.now().addSecs(-3600));
}

TEST_F(ReportsTest, OneFailedCallFailsTheReportWithoutACopy) {
    // The other three calls succeed, but a report is all or nothing: there is no partial value,
    // and nothing is stored that a later offline read could show.
    backend.addFault("POST", rpcPath(QStringLiteral("sales_by_category")),
                     Fault::answer(502, Json{{"message", "x"}}));
    const AsyncValue<PeriodReport> state = reportState(kDecember);
    EXPECT_TRUE(state.hasError());
    EXPECT_FALSE(state.hasValue());
    EXPECT_FALSE(keptCopy(reportKey(business(), kDecember)).has_value());
}

TEST_F(ReportsTest, ThePlainReadHasNeitherCopyNorUnsentSales) {
    recordSale(0, "1", utc(2026, 12, 10));
    goOfflineForSales();
    sell(Cart().add(lineOf(1, "1")));
    // The device holds an unsent sale of 150, yet the direct read returns just the server's 180
    // and leaves no copy behind.
    const PeriodReport plain = await(fetchPeriodReport(*client, business(), kDecember));
    EXPECT_EQ(plain.current.revenue(), Decimal(180));
    EXPECT_EQ(plain.current.pendingCount(), 0);
    EXPECT_FALSE(keptCopy(reportKey(business(), kDecember)).has_value());
}

TEST_F(ReportsTest, WithoutAMembershipTheReportIsRefused) {
    // A separate container is needed because the fixture's own one has a membership.
    ProviderContainer outsider({backendProvider.overrideWithValue(client.get()),
                                databaseProvider.overrideWithValue(db),
                                membershipProvider.overrideWithValue(std::nullopt)});
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks the type alone, so the message is compared in the inner
                // catch and the error is thrown again for the outer check.
                await(outsider.readFuture(reportProvider(kDecember)).task());
            } catch (const StateError& e) {
                EXPECT_EQ(e.message(), "NOT_A_MEMBER");
                throw;
            }
        },
        StateError);
    outsider.dispose();
}

TEST_F(ReportsTest, ASellersReportHoldsTheirOwnSalesAndNoProfit) {
    recordSale(0, "1", utc(2026, 12, 10));
    becomeSeller();
    recordSale(1, "1", utc(2026, 12, 11));
    // Gives the sale just recorded to another seller. Of the two sales one remains, with a revenue
    // of 180.
    backend.table(QStringLiteral("sales")).back()["sold_by"] = "someone-else";
    const PeriodReport mine = report(kDecember);
    EXPECT_EQ(mine.current.salesCount(), 1);
    EXPECT_EQ(mine.current.revenue(), Decimal(180));
    EXPECT_FALSE(mine.current.hasProfit());
    // The server refuses what it does not have: a call with another set of parameters.
    EXPECT_THROW(await(client->rpc(QStringLiteral("sales_report"),
                                   Json{{"p_business", sstr(business())}, {"p_from", "x"}})),
                 PostgrestException);
}

} // namespace
