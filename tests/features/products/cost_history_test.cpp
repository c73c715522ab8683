/*
 * Checks cost history at two levels. The grouping tests feed a fixed list of purchases and a fixed
 * "now" straight to `groupPurchases` and compare the buckets with sums worked out by hand. The
 * flow tests put rows in the test backend, set the clock to the same moment, await `load` and read
 * the texts, bars and cards the flow derives. The last one pairs the history flow with the cost
 * method flow, since a change made through one relabels the other.
 */
#include "products_fixture.h"

#include "features/products/data/cost_history.h"
#include "features/products/ui/cost_history_flow.h"
#include "features/products/ui/cost_method_flow.h"

namespace verallo {
namespace {

using test::await;
using test::runUntil;

// Amounts go in as text, so expected values such as 5.263157 are not first rounded by a double.
const Decimal d(const char* text) {
    return Decimal::parse(text);
}

// Periods are calendar days in local time, so the series is built in local time too; the default
// of noon keeps a date well away from midnight.
QDateTime local(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

// The one unit cost is entered twice with CUP as its currency, so no conversion takes part in the
// expected sums. A source other than "receipt" makes an entry that the grouping leaves out.
CostEntry purchase(const QDateTime& at, const char* quantity, const char* unitCost,
                   const QString& source = QStringLiteral("receipt")) {
    return CostEntry{at,     d(quantity),  d(unitCost), d(unitCost), QStringLiteral("CUP"),
                     source, std::nullopt, std::nullopt};
}

// Tuesday 15 December 2026, noon: its week began on Monday the 14th.
const QDateTime kNow = local(2026, 12, 15);

// Newest first, as the server sends them.
QList<CostEntry> knownSeries() {
    return {
        purchase(local(2027, 1, 5), "9", "999"), // after the current period of every kind
        purchase(local(2026, 12, 15, 10), "2", "120"),
        purchase(local(2026, 12, 14, 9), "2", "100"), // Monday: this week
        purchase(local(2026, 12, 6, 20), "1", "100"), // Sunday: the week that began on 30 November
        purchase(local(2026, 12, 1), "5", "80", QStringLiteral("initial")),
        purchase(local(2026, 11, 30, 8), "1", "100"),
        purchase(local(2026, 9, 10), "4", "95"),
        purchase(local(2025, 6, 1), "10", "70"),
        purchase(local(2021, 12, 31), "1", "50"), // older than five years
    };
}

// What a bucket with purchases must hold, found by its start date. `cost` is the total paid in the
// period, not the cost of one unit.
struct Expected {
    QDate start;
    const char* quantity;
    const char* cost;
    int purchases;
};

// Compares the whole window: buckets named in `filled` must match it, and the others must be empty
// but present. It returns void because the fatal ASSERT macros require that, and such a failure
// leaves this helper without stopping the calling test.
void expectBuckets(const QList<PeriodBucket>& buckets, int count, const std::vector<Expected>& filled) {
    ASSERT_EQ(buckets.size(), count);
    for (const PeriodBucket& bucket : buckets) {
        const auto found = std::find_if(filled.begin(), filled.end(),
                                        [&](const Expected& e) { return e.start == bucket.start; });
        if (found == filled.end()) {
            EXPECT_EQ(bucket.purchases, 0) << bucket.start.toString().toStdString();
            EXPECT_TRUE(bucket.cost.isZero());
            // With no quantity there is nothing to divide by, so the average is absent, not zero.
            EXPECT_EQ(bucket.avgCost(), std::nullopt);
            continue;
        }
        EXPECT_EQ(bucket.quantity, d(found->quantity)) << bucket.start.toString().toStdString();
        EXPECT_EQ(bucket.cost, d(found->cost)) << bucket.start.toString().toStdString();
        EXPECT_EQ(bucket.purchases, found->purchases) << bucket.start.toString().toStdString();
    }
}

TEST(CostHistoryGrouping, AKnownSeriesByWeek) {
    const QList<PeriodBucket> weeks = groupPurchases(knownSeries(), CostPeriod::Week, kNow);
    // This week is 2 x 120 + 2 x 100 = 440 for 4 units. The week of 30 November takes its Monday
    // and its Sunday, 100 + 100, and leaves out the creation cost of 1 December, which would have
    // added 5 x 80.
    expectBuckets(weeks, 8, {{QDate(2026, 12, 14), "4", "440", 2}, {QDate(2026, 11, 30), "2", "200", 2}});
    EXPECT_EQ(weeks.first().start, QDate(2026, 12, 14));
    // Eight weeks count the current one, so the oldest starts seven weeks before 14 December.
    EXPECT_EQ(weeks.last().start, QDate(2026, 10, 26));
    EXPECT_EQ(weeks[0].avgCost(), d("110"));
    EXPECT_EQ(weeks[1].purchases, 0) << "an empty week between two with purchases";
    // 440 / 4 = 110 against 200 / 2 = 100 gives 10 %. The empty week between them is skipped, not
    // taken as a cost of zero.
    EXPECT_EQ(avgChangeVsPrevious(weeks, 0), d("10")) << "measured against the older week with purchases";
    EXPECT_EQ(avgChangeVsPrevious(weeks, 1), std::nullopt);
    // This week has purchases, but the next older one, of 10 September, lies outside the eight
    // weeks, so there is nothing to compare with.
    EXPECT_EQ(avgChangeVsPrevious(weeks, 2), std::nullopt);
    EXPECT_EQ(periodLabel(CostPeriod::Week, weeks[0].start), "Sem. 14 dic");
}

TEST(CostHistoryGrouping, AKnownSeriesByMonth) {
    const QList<PeriodBucket> months = groupPurchases(knownSeries(), CostPeriod::Month, kNow);
    // December is 240 + 200 + 100 = 540 for 5 units: the Sunday purchase of the 6th joins the two
    // of this week. The purchase of 30 November, which shared a week with it, now falls in its own
    // month.
    expectBuckets(months, 12,
                  {{QDate(2026, 12, 1), "5", "540", 3},
                   {QDate(2026, 11, 1), "1", "100", 1},
                   {QDate(2026, 9, 1), "4", "380", 1}});
    EXPECT_EQ(months.last().start, QDate(2026, 1, 1));
    // 540 / 5 = 108 against November's 100.
    EXPECT_EQ(avgChangeVsPrevious(months, 0), d("8"));
    // November's 100 against September's 95, with empty October skipped, is 5.26315789...; the
    // digits past the sixth are cut off, as rounding would end in 8.
    EXPECT_EQ(avgChangeVsPrevious(months, 1), d("5.263157")) << "kept to 6 decimals";
    EXPECT_EQ(periodLabel(CostPeriod::Month, months[0].start), "dic 2026");
    EXPECT_EQ(periodLabel(CostPeriod::Month, QDate(2026, 9, 1)), "sept 2026");
}

TEST(CostHistoryGrouping, AKnownSeriesByYear) {
    const QList<PeriodBucket> years = groupPurchases(knownSeries(), CostPeriod::Year, kNow);
    // 2026 adds up the months: 540 + 100 + 380 = 1020 for 10 units in 5 purchases. The window runs
    // from 2022 to 2026, so 31 December 2021 misses it by a day and January 2027 is not counted in
    // the current year.
    expectBuckets(years, 5, {{QDate(2026, 1, 1), "10", "1020", 5}, {QDate(2025, 1, 1), "10", "700", 1}});
    EXPECT_EQ(years.last().start, QDate(2022, 1, 1));
    // Averages of 102 and 70: 32 / 70 is 45.7142857... %, again cut after six decimals.
    EXPECT_EQ(avgChangeVsPrevious(years, 0), d("45.714285"));
    EXPECT_EQ(periodLabel(CostPeriod::Year, years[0].start), "2026");
}

// Weeks run from Monday to Sunday, so a Sunday goes back six days and a Monday is its own start.
// The January row checks that the month before steps back a year.
TEST(CostHistoryGrouping, PeriodStartsAreCalendarDays) {
    struct Case {
        CostPeriod period;
        QDate day;
        QDate start;
        QDate previous;
    };
    const Case cases[] = {
        {CostPeriod::Week, QDate(2026, 12, 20), QDate(2026, 12, 14), QDate(2026, 12, 7)},  // Sunday
        {CostPeriod::Week, QDate(2026, 12, 21), QDate(2026, 12, 21), QDate(2026, 12, 14)}, // Monday
        {CostPeriod::Week, QDate(2026, 3, 1), QDate(2026, 2, 23), QDate(2026, 2, 16)},     // across a month
        {CostPeriod::Month, QDate(2026, 1, 31), QDate(2026, 1, 1), QDate(2025, 12, 1)},
        {CostPeriod::Year, QDate(2026, 7, 4), QDate(2026, 1, 1), QDate(2025, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(periodStart(c.period, c.day), c.start) << c.day.toString().toStdString();
        // The previous period is asked for from a period's start, not from a day in the middle of
        // it.
        EXPECT_EQ(previousPeriodStart(c.period, c.start), c.previous) << c.day.toString().toStdString();
    }
}

// Gives the first product a known history of three rows: a creation cost and two purchases in the
// week of `kNow`. The tests' expected texts follow from these numbers.
class CostHistoryFlowTest : public test::ProductsTest {
protected:
    void SetUp() override {
        ProductsTest::SetUp();
        // The flow takes its current period from this clock, so without the fixed time the week
        // labels and amounts would shift with the day of the run.
        clock.setNow(kNow.toUTC());
        membership();
        product = productId(0);
        Json& history = backend.table(QStringLiteral("product_cost_history"));
        history.clear();
        // Without a currency both original-cost fields are null, which stands for a cost entered
        // in CUP; with one, the amount is given in that currency beside its CUP value.
        const auto row = [&](const QDateTime& at, int quantity, int cost, const char* source,
                             const char* currency = nullptr, int amount = 0) {
            history.push_back(Json{{"product_id", sstr(product)},
                                   {"at", sstr(at.toUTC().toString(Qt::ISODateWithMs))},
                                   {"quantity", quantity},
                                   {"unit_cost_cup", cost},
                                   {"cost_amount", currency ? Json(amount) : Json(nullptr)},
                                   {"cost_currency", currency ? Json(currency) : Json(nullptr)},
                                   {"source", source},
                                   {"supplier", nullptr}});
        };
        // Stored oldest first, while the tests expect entries newest first, so the order cannot
        // come from the table as it lies.
        row(local(2026, 10, 1), 5, 80, "initial");
        row(local(2026, 12, 14, 9), 2, 100, "receipt");
        row(local(2026, 12, 15, 10), 2, 120, "receipt", "USD", 1);
    }

    QString product;
};

TEST_F(CostHistoryFlowTest, AnAdminSeesTheSummaryPeriodsChartAndPurchases) {
    CostHistoryFlow flow(*container, product, std::nullopt);
    EXPECT_EQ(flow.title(), "Historial de costos");
    await(flow.load());
    ASSERT_EQ(flow.loadState(), CostHistoryFlow::LoadState::Loaded);
    ASSERT_EQ(flow.entries().size(), 3);
    EXPECT_EQ(flow.entries().first().unitCostCup, d("120")) << "newest first";
    // The newest row was paid as 1 USD and cost 120 CUP, so both amounts are shown; a row without
    // a currency shows just the CUP cost.
    EXPECT_EQ(flow.lastCostText(), "1 USD ≈ 120 CUP");
    // From 100 to 120 CUP between the two receipts is +20 %.
    EXPECT_EQ(flow.lastChangeText(), "+20 % desde la compra anterior");
    EXPECT_EQ(flow.lastTrend(), CostHistoryFlow::Trend::Up);
    // The creation cost is left out of the period sums but takes part in the lowest and highest
    // cost.
    EXPECT_EQ(flow.cheapestText(), "80 CUP") << "the creation cost counts";
    EXPECT_EQ(flow.dearestText(), "120 CUP");

    flow.setPeriod(CostPeriod::Week);
    const QList<CostHistoryFlow::PeriodRow> rows = flow.periodRows();
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0].label, "Sem. 14 dic");
    // 2 x 100 + 2 x 120 = 440 for 4 units, hence the average of 110 in the detail.
    EXPECT_EQ(rows[0].amount, "440 CUP");
    EXPECT_EQ(rows[0].detail, "4 uds. · prom. 110 c/u");
    EXPECT_EQ(rows[0].change, "") << "the creation cost is no purchase to compare with";
    // It is the one week with purchases among the eight, so its bar is full and an empty week's
    // has no length.
    EXPECT_DOUBLE_EQ(rows[0].fill, 1.0);
    EXPECT_EQ(rows[1].amount, "Sin compras");
    EXPECT_DOUBLE_EQ(rows[1].fill, 0.0);

    ASSERT_TRUE(flow.showsChart());
    const QList<CostHistoryFlow::ChartBar> bars = flow.chartBars();
    ASSERT_EQ(bars.size(), 3);
    // Bars run from oldest to newest, the reverse of the cards below.
    EXPECT_EQ(bars.first().date, "1 oct");
    EXPECT_TRUE(bars.last().newest);
    // 120 CUP is the highest unit cost of the three, so the last bar takes the full height.
    EXPECT_DOUBLE_EQ(bars.last().share, 1.0);

    const QList<CostHistoryFlow::PurchaseCard> cards = flow.purchaseCards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards.last().subtitle, "1 oct 2026 · 5 uds. · Al crear el producto");
    EXPECT_EQ(cards[1].subtitle, "14 dic 2026 · 2 uds. · Compra");
}

TEST_F(CostHistoryFlowTest, OnlyTheCreationCostLeavesThePeriodsEmpty) {
    Json& history = backend.table(QStringLiteral("product_cost_history"));
    // The first row is the creation cost, so this removes both purchases. One entry is then the
    // last, the cheapest and the dearest at once, and too little for a chart.
    history.erase(history.begin() + 1, history.end());
    CostHistoryFlow flow(*container, product, QStringLiteral("Refresco"));
    await(flow.load());
    ASSERT_EQ(flow.entries().size(), 1);
    EXPECT_EQ(flow.lastCostText(), "80 CUP");
    EXPECT_EQ(flow.cheapestText(), flow.dearestText());
    EXPECT_FALSE(flow.showsChart());
    EXPECT_FALSE(flow.hasPeriodPurchases());
}

// Three ways to end without data. A server error gives some failure text, a dropped connection
// gives its own text about needing a connection, and a seller is turned away before a request is
// made.
TEST_F(CostHistoryFlowTest, ASellerAndAMissingConnectionGetTheirPlaceholders) {
    backend.addFault("POST", rpcPath(QStringLiteral("product_cost_history")),
                     Fault::answer(503, Json{{"message", "down"}}));
    {
        CostHistoryFlow flow(*container, product, std::nullopt);
        await(flow.load());
        EXPECT_EQ(flow.loadState(), CostHistoryFlow::LoadState::Failed);
        EXPECT_FALSE(flow.failureText().isEmpty());
    }
    // The first fault has to go before the second is added, so that the 503 cannot answer in place
    // of the dropped connection.
    backend.clearFaults();
    backend.addFault("POST", rpcPath(QStringLiteral("product_cost_history")), Fault::dropped());
    {
        CostHistoryFlow flow(*container, product, std::nullopt);
        await(flow.load());
        EXPECT_EQ(flow.failureText(), "Necesitas conexión para ver el historial de costos.");
    }
    backend.clearFaults();

    becomeSeller();
    // The earlier loads in this test already made calls, so the seller's case compares the count
    // with this one and not with zero.
    const int before = backend.count("POST", rpcPath(QStringLiteral("product_cost_history")));
    CostHistoryFlow flow(*container, product, std::nullopt);
    await(flow.load());
    EXPECT_EQ(flow.failureText(), "Solo el administrador puede ver los costos.");
    EXPECT_EQ(backend.count("POST", rpcPath(QStringLiteral("product_cost_history"))), before) << "no call";
}

// Follows the method from the provider to the history's caption, and shows that the local copy
// changes on success but not on a refusal.
TEST_F(CostHistoryFlowTest, ChangingTheCostMethodKeepsACopyAndRelabelsTheCurrentCost) {
    CostMethodFlow method(*container);
    CostHistoryFlow history(*container, product, std::nullopt);
    // The role and the method arrive separately. Flushing the container on each turn lets its
    // providers bring their values up to date before both are looked at.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return method.isAdmin() && container->read(costMethodProvider).hasValue();
    }));
    EXPECT_EQ(method.method(), "average");
    EXPECT_FALSE(method.canChoose(QStringLiteral("average")));
    EXPECT_EQ(history.currentCostCaption(), "Costo promedio actual");

    const WriteOutcome done = await(method.choose(QStringLiteral("last")));
    EXPECT_EQ(done.message, "Guardado. Se aplica desde la próxima compra.");
    // The copy is kept under a key that includes the business, so methods of different businesses
    // do not mix.
    EXPECT_EQ(await(db->getValue(QStringLiteral("cost_method:") + business())), "last");
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return method.method() == QLatin1String("last");
    }));
    EXPECT_EQ(history.currentCostCaption(), "Tu costo ahora");
    EXPECT_FALSE(method.isSaving());

    backend.addFault("POST", rpcPath(QStringLiteral("set_cost_method")),
                     Fault::answer(400, Json{{"message", "INVALID_METHOD"}}));
    // The server refuses this change, so the stored copy must still read "last" and the saving
    // flag must be released for another try.
    const WriteOutcome refused = await(method.choose(QStringLiteral("average")));
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_EQ(await(db->getValue(QStringLiteral("cost_method:") + business())), "last") << "the copy stays";
    EXPECT_FALSE(method.isSaving());
}

} // namespace
} // namespace verallo
