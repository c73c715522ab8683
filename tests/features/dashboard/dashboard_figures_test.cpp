#include "dashboard_fixture.h"

#include "core/errors.h"
#include "core/time/business_time.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

QString isoUtc(const QDate& day) {
    return businessUtc(businessWall(day)).toString(Qt::ISODateWithMs);
}

TEST_F(DashboardTest, TodayCountsEverySaleOfABusyDayPastTheServersRowCap) {
    for (int i = 0; i < 1203; ++i)
        addSaleOf(Decimal::parse("10.5"), clock.now().addSecs(-i));
    // Yesterday's and a cancelled one are not today's.
    addSaleOf(Decimal(999), clock.now().addDays(-1));
    addSaleOf(Decimal(999), clock.now());
    backend.table(QStringLiteral("sales")).back()["status"] = "cancelled";

    const TodaySummary summary = today();
    EXPECT_EQ(summary.count, 1203);
    EXPECT_EQ(summary.total, Decimal::parse("12631.5"));
    EXPECT_FALSE(summary.savedAt.has_value());
    const QList<LoggedRequest> reads = readsOf("sales");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_TRUE(reads[0].query.contains(QStringLiteral("offset=0")));
    EXPECT_TRUE(reads[1].query.contains(QStringLiteral("offset=1000")));
    EXPECT_TRUE(reads[0].query.contains(QStringLiteral("select=total_cup&")));
    EXPECT_TRUE(reads[0].query.contains(QStringLiteral("status=eq.completed")));
    EXPECT_TRUE(
        reads[0].query.contains(QStringLiteral("sold_at=gte.") +
                                QString::fromUtf8(QUrl::toPercentEncoding(isoUtc(QDate(2026, 12, 15))))));
    // The copy holds every total, as read.
    const std::optional<QString> kept =
        keptCopy(QStringLiteral("today:") + business() + QStringLiteral(":2026-12-15T00:00:00.000"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(Json::parse(sstr(*kept))["data"].size(), 1203u);
}

TEST_F(DashboardTest, ASaleStillUnsentCountsOnceBeforeAndAfterItIsSent) {
    addSaleOf(Decimal(100), clock.now().addSecs(-600));
    EXPECT_EQ(today().count, 1);

    goOfflineForSales();
    backend.addFault("GET", "/rest/v1/sales", Fault::answer(503, Json{{"message", "down"}}));
    const ProviderSubscription watching = container->listen(todaySummaryProvider, [](const auto&) {});
    sell(Cart().add(lineOf(kCola, "2")));
    const Decimal price = Money::parse(serverProduct(kCola)["price_cup"]) * Decimal(2);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto state = container->read(todaySummaryProvider);
        return !state.isLoading() && state.hasValue() && (*state.valueOrNull())->count == 2;
    }));
    TodaySummary offline = *container->read(todaySummaryProvider).valueOrNull().value();
    EXPECT_EQ(offline.total, Decimal(100) + price);
    // The read failed: the copy of the last good one answers, with the sale queued on top of it.
    EXPECT_TRUE(offline.savedAt.has_value());

    backend.clearFaults();
    runPass(true);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto state = container->read(todaySummaryProvider);
        return !state.isLoading() && state.hasValue() && !(*state.valueOrNull())->savedAt;
    }));
    const TodaySummary sent = *container->read(todaySummaryProvider).valueOrNull().value();
    EXPECT_EQ(sent.count, 2);
    EXPECT_EQ(sent.total, Decimal(100) + price);
}

TEST_F(DashboardTest, WithoutTheServerAndWithoutACopyTodayFails) {
    backend.addFault("GET", "/rest/v1/sales", Fault::answer(503, Json{{"message", "down"}}));
    const auto state = settled(todaySummaryProvider);
    EXPECT_TRUE(state.hasError());
}

TEST_F(DashboardTest, AnUnreadableTotalIsNotKept) {
    addSaleOf(Decimal(100), clock.now());
    EXPECT_EQ(today().count, 1);
    const QString key = QStringLiteral("today:") + business() + QStringLiteral(":2026-12-15T00:00:00.000");
    const std::optional<QString> good = keptCopy(key);
    backend.table(QStringLiteral("sales")).back()["total_cup"] = "mucho";
    container->invalidate(todaySummaryProvider);
    const auto state = settled(todaySummaryProvider);
    ASSERT_TRUE(state.hasError());
    EXPECT_THROW(std::rethrow_exception(state.error()), FormatException);
    EXPECT_EQ(keptCopy(key), good);
}

// The shop keeps Tokyo's clock: at 20:00 UTC its day is already Wednesday the 16th while this computer's
// (UTC) is still Tuesday the 15th.
class ShopDayTest : public DashboardTest {
protected:
    void SetUp() override {
        DashboardTest::SetUp();
        for (Json& row : backend.table(QStringLiteral("businesses"))) {
            row["timezone"] = "Asia/Tokyo";
            row["tz_rules"] = Json::array();
        }
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(20, 0), Qt::UTC));
        membership();
    }
};

TEST_F(ShopDayTest, TodayTheReportAndTheWeekdayAverageFollowTheShopsClock) {
    ASSERT_EQ(businessNow().date(), QDate(2026, 12, 16));
    // Tokyo 01:00 on the 16th, and Tokyo 19:00 on the 15th.
    addSaleOf(Decimal(300), QDateTime(QDate(2026, 12, 15), QTime(16, 0), Qt::UTC));
    addSaleOf(Decimal(700), QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC));
    const TodaySummary summary = today();
    EXPECT_EQ(summary.count, 1);
    EXPECT_EQ(summary.total, Decimal(300));
    EXPECT_TRUE(readsOf("sales").first().query.contains(QStringLiteral("2026-12-15T15%3A00%3A00.000Z")));
    EXPECT_TRUE(keptCopy(QStringLiteral("today:") + business() + QStringLiteral(":2026-12-16T00:00:00.000")));

    // Wednesdays of the shop: the 9th and the 2nd (Tokyo), 14 days back at the earliest.
    recordSale(kRice, "1", QDateTime(QDate(2026, 12, 8), QTime(16, 0), Qt::UTC));
    recordSale(kRice, "3", QDateTime(QDate(2026, 12, 1), QTime(16, 0), Qt::UTC));
    const Decimal rice = Money::parse(serverProduct(kRice)["price_cup"]);
    EXPECT_EQ(average(), rice * Decimal(4) / Decimal(2));
    const Json call = lastParams(QStringLiteral("sales_report"));
    EXPECT_EQ(call["p_from"], "2026-10-20T15:00:00.000Z");
    EXPECT_EQ(call["p_to"], "2026-12-15T15:00:00.000Z");
    EXPECT_EQ(call["p_granularity"], "day");

    // The week of the 16th (Tokyo) began on Monday the 14th, the month on the 1st, which comes first.
    const DashboardReport figures = report();
    EXPECT_EQ(figures.week.salesCount(), 2);
    EXPECT_EQ(figures.month.salesCount(), 4);
    const Json dashboard = lastParams(QStringLiteral("sales_report"));
    EXPECT_EQ(dashboard["p_from"], "2026-11-30T15:00:00.000Z");
    EXPECT_EQ(dashboard["p_to"], "2026-12-16T15:00:00.000Z");
    EXPECT_TRUE(keptCopy(QStringLiteral("dash:") + business() + QStringLiteral(":2026-12-17T00:00:00.000")));
}

// Wednesday 1 September 2027, midday in Havana: the week began on Monday 30 August.
class MonthStartTest : public DashboardTest {
protected:
    MonthStartTest() { clock.setNow(QDateTime(QDate(2027, 9, 1), QTime(16, 0), Qt::UTC)); }
};

TEST_F(MonthStartTest, OnTheFirstOfAMonthTheReportCoversTheWeekFromMonday) {
    recordSale(kRice, "1", QDateTime(QDate(2027, 8, 29), QTime(16, 0), Qt::UTC)); // the Sunday before
    recordSale(kRice, "1", QDateTime(QDate(2027, 8, 30), QTime(16, 0), Qt::UTC));
    recordSale(kCola, "2", QDateTime(QDate(2027, 8, 31), QTime(16, 0), Qt::UTC));
    recordSale(kBeans, "3", clock.now().addSecs(-3600));
    const DashboardReport figures = report();
    const Decimal rice = Money::parse(serverProduct(kRice)["price_cup"]);
    const Decimal cola = Money::parse(serverProduct(kCola)["price_cup"]);
    const Decimal beans = Money::parse(serverProduct(kBeans)["price_cup"]);
    EXPECT_EQ(figures.week.salesCount(), 3);
    EXPECT_EQ(figures.week.revenue(), rice + cola * Decimal(2) + beans * Decimal(3));
    EXPECT_EQ(figures.month.salesCount(), 1);
    EXPECT_EQ(figures.month.revenue(), beans * Decimal(3));
    ASSERT_EQ(figures.topProducts.size(), 1);
    EXPECT_EQ(figures.topProducts[0].units, Decimal(3));

    const Json sales = lastParams(QStringLiteral("sales_report"));
    EXPECT_EQ(sales, (Json{{"p_business", sstr(business())},
                           {"p_from", sstr(isoUtc(QDate(2027, 8, 30)))},
                           {"p_to", sstr(isoUtc(QDate(2027, 9, 2)))},
                           {"p_granularity", "day"}}));
    EXPECT_EQ(lastParams(QStringLiteral("top_products")), (Json{{"p_business", sstr(business())},
                                                                {"p_from", sstr(isoUtc(QDate(2027, 9, 1)))},
                                                                {"p_to", sstr(isoUtc(QDate(2027, 9, 2)))},
                                                                {"p_limit", 3}}));
}

TEST_F(DashboardTest, TheReportAddsUnsentSalesOfTheWholeWeekAndMonth) {
    recordSale(kRice, "1", clock.now().addDays(-1));
    const DashboardReport server = report();
    EXPECT_EQ(server.week.salesCount(), 1);
    EXPECT_EQ(server.month.salesCount(), 1);

    // One queued for today, one timed later this week (Thursday), one on the 31st: whole periods count.
    enqueueSale(kCola, 1);
    enqueueSale(kCola, 1, Json{{"p_sold_at", "2026-12-17T15:00:00.000Z"}});
    enqueueSale(kCola, 1, Json{{"p_sold_at", "2026-12-31T15:00:00.000Z"}});
    const ProviderSubscription watching = container->listen(dashboardReportProvider, [](const auto&) {});
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto state = container->read(dashboardReportProvider);
        return !state.isLoading() && state.hasValue() && (*state.valueOrNull())->month.pendingCount() == 3;
    }));
    const DashboardReport withUnsent = *container->read(dashboardReportProvider).valueOrNull().value();
    EXPECT_EQ(withUnsent.week.pendingCount(), 2);
    EXPECT_EQ(withUnsent.week.salesCount(), 3);
    EXPECT_EQ(withUnsent.month.salesCount(), 4);
}

TEST_F(DashboardTest, TheReportFailsWithEitherCallAndServesItsCopyOffline) {
    recordSale(kRice, "1", clock.now().addDays(-1));
    const DashboardReport good = report();
    const QString key = QStringLiteral("dash:") + business() + QStringLiteral(":2026-12-16T00:00:00.000");
    ASSERT_TRUE(keptCopy(key).has_value());

    for (const char* broken : {"sales_report", "top_products"}) {
        SCOPED_TRACE(broken);
        backend.clearFaults();
        backend.addFault("POST", rpcPath(QLatin1String(broken)), Fault::answer(200, Json{{"rows", 1}}));
        container->invalidate(dashboardReportProvider);
        const auto state = settled(dashboardReportProvider);
        ASSERT_TRUE(state.hasError());
        EXPECT_THROW(std::rethrow_exception(state.error()), FormatException);
    }

    backend.clearFaults();
    clock.advance(1h);
    backend.addFault("POST", rpcPath(QStringLiteral("top_products")),
                     Fault::answer(502, Json{{"message", "x"}}));
    enqueueSale(kCola, 1);
    container->invalidate(dashboardReportProvider);
    const auto offline = settled(dashboardReportProvider);
    ASSERT_TRUE(offline.hasValue() && !offline.hasError());
    const DashboardReport copy = *offline.valueOrNull().value();
    ASSERT_TRUE(copy.savedAt.has_value());
    EXPECT_EQ(copy.savedAt->toUTC(), clock.now().addSecs(-3600));
    EXPECT_EQ(copy.topProducts, good.topProducts);
    EXPECT_EQ(copy.week.salesCount(), good.week.salesCount() + 1);
}

TEST_F(DashboardTest, TheReportWaitsAtMostTwentySecondsForThePair) {
    backend.addFault("POST", rpcPath(QStringLiteral("top_products")), Fault::hanging());
    const ProviderSubscription watching = container->listen(dashboardReportProvider, [](const auto&) {});
    ASSERT_TRUE(runUntil([&] { return calls(QStringLiteral("top_products")) >= 1; }));
    clock.advance(19s);
    container->flush();
    EXPECT_TRUE(container->read(dashboardReportProvider).isLoading());
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(dashboardReportProvider).isLoading();
    }));
    EXPECT_TRUE(container->read(dashboardReportProvider).hasError());
}

TEST_F(DashboardTest, TheWeekdayAverageIsAnAdministratorsAndNeverFails) {
    // Tuesdays the 8th and the 1st; the earliest row 14 days back.
    recordSale(kRice, "2", QDateTime(QDate(2026, 12, 8), QTime(15, 0), Qt::UTC));
    recordSale(kRice, "4", QDateTime(QDate(2026, 12, 1), QTime(15, 0), Qt::UTC));
    recordSale(kCola, "9", QDateTime(QDate(2026, 12, 9), QTime(15, 0), Qt::UTC));
    // Today's own sales are not part of it.
    recordSale(kRice, "50", clock.now().addSecs(-60));
    const Decimal rice = Money::parse(serverProduct(kRice)["price_cup"]);
    EXPECT_EQ(average(), rice * Decimal(6) / Decimal(2));
    const Json call = lastParams(QStringLiteral("sales_report"));
    EXPECT_EQ(call["p_from"], sstr(isoUtc(QDate(2026, 10, 20))));
    EXPECT_EQ(call["p_to"], sstr(isoUtc(QDate(2026, 12, 15))));

    backend.addFault("POST", rpcPath(QStringLiteral("sales_report")),
                     Fault::answer(502, Json{{"message", "x"}}));
    container->invalidate(weekdayAverageProvider);
    const auto failed = settled(weekdayAverageProvider);
    EXPECT_FALSE(failed.hasError());
    EXPECT_EQ(failed.valueOrNull().value_or(Decimal(1)), std::nullopt);

    backend.clearFaults();
    becomeSeller();
    const int before = calls(QStringLiteral("sales_report"));
    EXPECT_EQ(average(), std::nullopt);
    EXPECT_EQ(calls(QStringLiteral("sales_report")), before);
}

TEST_F(DashboardTest, WithoutAMembershipThereAreNoFiguresAndNoCalls) {
    ProviderContainer outsider({backendProvider.overrideWithValue(client.get()),
                                databaseProvider.overrideWithValue(db),
                                membershipProvider.overrideWithValue(std::nullopt)});
    EXPECT_EQ(await(outsider.readFuture(todaySummaryProvider).task()), std::nullopt);
    EXPECT_EQ(await(outsider.readFuture(dashboardReportProvider).task()), std::nullopt);
    EXPECT_EQ(await(outsider.readFuture(weekdayAverageProvider).task()), std::nullopt);
    EXPECT_TRUE(readsOf("sales").isEmpty());
    EXPECT_EQ(calls(QStringLiteral("sales_report")), 0);
    outsider.dispose();
}

} // namespace
