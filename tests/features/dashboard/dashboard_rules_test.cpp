/*
 * Checks the pure functions behind the home screen on hand-made values: day goal, selling streak,
 * weekday average, counters, quick actions, attention tiles and the worded view. No fixture,
 * backend or container takes part. Small builders make rows, operations, products and inputs. Most
 * tests then walk a table of cases, and the failing one is named through SCOPED_TRACE. Dates count
 * back from one fixed Tuesday that is handed to the functions as an argument, so the results do
 * not depend on the day the tests run. The view tests start from inputs that have already answered
 * and change only the value they are about.
 */
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/data/dashboard_flow.h"
#include "features/dashboard/data/home_actions.h"
#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

const QDate kToday(2026, 12, 15); // a Tuesday
// The view takes the current time as an argument, so a rate's age is measured from this instant
// and not from the machine's clock.
const QDateTime kNow(kToday, QTime(15, 0), Qt::UTC);

// An absent average and one of zero or less all expect no percentage, because there is nothing
// meaningful to divide by.
struct GoalCase {
    const char* total;
    std::optional<const char*> average;
    std::optional<int> percent;
};

// The row 1 / 8 is the one that fixes the rounding: 0.125 is 12.5 %, which rounding half to even
// would turn into 12, while the rule here gives 13. A total of 0 still has a percentage, 0, as
// long as the average is positive.
TEST(DayGoal, IsTheRatioCutToFourDecimalsThenRoundedHalfAwayFromZero) {
    const GoalCase cases[] = {
        {"2000", "3000", 67}, // 0.6666… cut to 0.6666: 66.66
        {"1", "3", 33},       // 0.3333: 33.33
        {"5", "3", 167},      // 1.6666: 166.66
        {"995", "1000", 100}, // exactly 99.5
        {"1", "8", 13},       // exactly 12.5
        {"0", "500", 0},
        {"750", "500", 150},
        {"750", std::nullopt, std::nullopt},
        {"750", "0", std::nullopt},
        {"750", "-5", std::nullopt},
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.average.value_or("none"));
        // The case holds optional text, so it is parsed only when present; an absent average must
        // reach the function as nullopt and not as a zero.
        const std::optional<Decimal> average =
            c.average ? std::optional<Decimal>(Decimal::parse(*c.average)) : std::nullopt;
        EXPECT_EQ(dayGoalPercent(Decimal::parse(c.total), average), c.percent);
    }
}

// The days are offsets back from kToday, 0 being today. The streak counts days with sales, not the
// span they cover: 0, 2, 4, 6 gives 4 and not 7.
struct StreakCase {
    const char* name;
    QList<int> daysAgo;
    int streak;
};

// Today without sales is not held against the streak. With sales 2 and 3 days ago only yesterday
// counts as missing, so the streak is 2; with a sale only 3 days ago, yesterday and the day before
// are both missing and it is 0. The last case fixes a ceiling: 100 days in a row still give 90.
TEST(SellingStreak, ToleratesOneMissingDayAndEndsAtTwo) {
    QList<int> hundred;
    for (int i = 0; i < 100; ++i)
        hundred << i;
    const StreakCase cases[] = {
        {"today, yesterday and three days ago", {0, 1, 3}, 3},
        {"yesterday and the day before", {1, 2}, 2},
        {"only three days ago", {3}, 0},
        {"nothing", {}, 0},
        {"a gap of one, again and again", {0, 2, 4, 6}, 4},
        {"two missing days in a row", {0, 1, 4}, 2},
        {"today and yesterday missing, then two days", {2, 3}, 2},
        {"every one of the last 100 days", hundred, 90},
    };
    for (const StreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The function takes a set of dates, so several sales on one day could not lengthen the
        // streak.
        QSet<QDate> days;
        for (int ago : c.daysAgo)
            days.insert(kToday.addDays(-ago));
        EXPECT_EQ(sellingStreak(days, kToday), c.streak);
    }
}

// One day's row of a report, stamped at midnight UTC. A count of 0 makes a row that exists without
// a sale, which the average cases use to move the earliest day back. Profit and expenses are left
// untouched here; totals() fills them in when a test needs them.
ReportRow dayRow(int daysAgo, const char* revenue, int count = 1) {
    ReportRow row;
    row.period = QDateTime(kToday.addDays(-daysAgo), QTime(0, 0), Qt::UTC);
    row.salesCount = count;
    row.revenueCup = Decimal::parse(revenue);
    return row;
}

// An absent average means that no figure may be shown, which differs from an average of zero.
struct AverageCase {
    const char* name;
    QList<ReportRow> rows;
    std::optional<const char*> average;
};

// The divisor is the number of whole weeks back to the earliest row, not the number of Tuesdays
// with sales. With rows 14 and 7 days back that is 1000 / 2 = 500, although only one Tuesday sold.
// Fewer than two whole weeks give nothing, as with 13 days. Above eight the divisor stays at
// eight: 69 days hold nine whole weeks, yet 800 / 8 = 100. A sum of zero or less on that weekday
// gives no average either.
TEST(WeekdayAverage, CountsWholeWeeksFromTheEarliestRowAndTheSameWeekdayOnly) {
    QList<ReportRow> eightTuesdays;
    // Each round adds the Tuesday of that week and the Wednesday after it, 7 * week - 1 days back.
    // If the 999 of a Wednesday leaked into the sum, the result would no longer be 100.
    for (int week = 1; week <= 8; ++week)
        eightTuesdays << dayRow(7 * week, "100") << dayRow(7 * week - 1, "999");
    const AverageCase cases[] = {
        {"no rows", {}, std::nullopt},
        {"13 days back at the earliest", {dayRow(13, "900"), dayRow(7, "1000")}, std::nullopt},
        {"14 days back: two weeks, one Tuesday sold", {dayRow(14, "0", 0), dayRow(7, "1000")}, "500"},
        {"eight Tuesdays of 100, other days ignored", eightTuesdays, "100"},
        {"more than eight weeks back counts eight", {dayRow(69, "5"), dayRow(7, "800")}, "100"},
        {"an endless quotient is cut to cents", {dayRow(21, "0", 0), dayRow(7, "1000")}, "333.33"},
        {"nothing sold on Tuesdays", {dayRow(20, "500"), dayRow(6, "500")}, std::nullopt},
        {"a Tuesday below zero", {dayRow(14, "-10"), dayRow(8, "500")}, std::nullopt},
    };
    for (const AverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Decimal> expected =
            c.average ? std::optional<Decimal>(Decimal::parse(*c.average)) : std::nullopt;
        EXPECT_EQ(weekdayAverage(c.rows, kToday), expected);
    }
}

// Only the status varies between operations; they all share one id, so the expected counts hold
// only if operations are counted one by one and not by distinct id.
OutboxOp op(OutboxStatus status) {
    OutboxOp made;
    made.id = QStringLiteral("op");
    made.kind = QStringLiteral("create_sale");
    made.payload = QStringLiteral("{}");
    made.status = status;
    return made;
}

// `pending` is the quantity already taken by unsent sales, passed beside the row because the
// stored stock does not include it. A stock of 5 with 5 pending therefore counts as sold out.
Product product(const char* stock, const char* min, const char* pending = "0", bool active = true) {
    LocalProduct row;
    row.id = QStringLiteral("p");
    row.name = QStringLiteral("Producto");
    row.stockQuantity = Decimal::parse(stock);
    row.minStock = Decimal::parse(min);
    row.isActive = active;
    return Product(row, Decimal::parse(pending), {});
}

// Out and low exclude each other: a product with nothing left is counted as out and not again as
// low. Being exactly at the minimum is low, while a minimum of 0 switches the low count off.
TEST(DashboardCounters, CountTheOutboxByStatusAndTheActiveProductsByWhatIsLeft) {
    const QList<OutboxOp> ops{op(OutboxStatus::Pending),  op(OutboxStatus::Syncing),
                              op(OutboxStatus::Pending),  op(OutboxStatus::Conflict),
                              op(OutboxStatus::Conflict), op(OutboxStatus::Failed)};
    const QList<Product> products{
        product("5", "3", "5"),        // taken whole by unsent sales: out
        product("0", "3"),             // out
        product("0", "3", "0", false), // inactive: never counted
        product("2", "3"),             // low
        product("3", "3"),             // low: at the minimum
        product("1", "0"),             // no minimum: never low
        product("9", "3"),             // plenty
    };
    const DashboardCounters counters = dashboardCounters(ops, products, 4);
    // In order: unsent, conflicts, out of stock, low, pending orders. The last is passed through
    // from the third argument.
    EXPECT_EQ(counters, (DashboardCounters{3, 2, 2, 2, 4}));
    // Unsent operations win over conflicts: these counters also hold 2 conflicts, but the badge
    // has room for one message. Conflicts are worded only when nothing is unsent, and with neither
    // there is no badge at all.
    EXPECT_EQ(outboxBadgeText(counters), QStringLiteral("3 sin enviar"));
    EXPECT_EQ(outboxBadgeText(DashboardCounters{0, 1}), QStringLiteral("1 por revisar"));
    EXPECT_EQ(outboxBadgeText(DashboardCounters{}), std::nullopt);
}

QStringList labelsOf(const QList<QuickAction>& actions) {
    QStringList labels;
    for (const QuickAction& action : actions)
        labels << action.label;
    return labels;
}

// The first argument marks an administrator, who gets the four actions even with both permissions
// false. For a seller the second adds the expense and the third the receiving of goods. Closing
// the shift and the receivables are always there, and a missing action leaves the order of the
// rest unchanged.
TEST(QuickActions, FollowTheRoleAndTheSellersPermissions) {
    const QString shift = QStringLiteral("Cerrar caja"), expense = QStringLiteral("Anotar gasto"),
                  receive = QStringLiteral("Me llegó mercancía"), owed = QStringLiteral("Por cobrar");
    EXPECT_EQ(labelsOf(quickActions(true, false, false)), (QStringList{shift, expense, receive, owed}));
    EXPECT_EQ(labelsOf(quickActions(false, false, false)), (QStringList{shift, owed}));
    EXPECT_EQ(labelsOf(quickActions(false, true, false)), (QStringList{shift, expense, owed}));
    EXPECT_EQ(labelsOf(quickActions(false, false, true)), (QStringList{shift, receive, owed}));
    EXPECT_EQ(labelsOf(quickActions(false, true, true)), (QStringList{shift, expense, receive, owed}));
    EXPECT_EQ(quickActionLocation(HomeAction::CloseShift), QStringLiteral("/mas/turno"));
    EXPECT_EQ(quickActionLocation(HomeAction::ReceiveGoods), QStringLiteral("/inventario/recibir"));
    EXPECT_EQ(quickActionLocation(HomeAction::Receivables), QStringLiteral("/mas/por-cobrar"));

    // When the second argument is false the step is a place to go to, chosen by the first. When it
    // is true the location is empty and the first argument no longer matters.
    EXPECT_EQ(expenseStep(true, false),
              (ExpenseStep{false, QStringLiteral("/mas/mis-numeros?tab=ganancias")}));
    EXPECT_EQ(expenseStep(false, false), (ExpenseStep{false, QStringLiteral("/mas/turno")}));
    EXPECT_EQ(expenseStep(true, true), (ExpenseStep{true, {}}));
    EXPECT_EQ(expenseStep(false, true), (ExpenseStep{true, {}}));
}

// Designated initializers name just the counters that matter to a case; the others keep their
// defaults and must produce no tile.
struct TileCase {
    DashboardCounters counters;
    QStringList titles;
};

// Orders come first, then conflicts, then stock. Sold-out and low products share one tile, whose
// title joins both parts when both are above zero. Unsent operations add no tile: the last case
// has 4 of them and still expects only the stock tile.
TEST(AttentionTiles, ComeInOrderWithTheirCountsWorded) {
    const TileCase cases[] = {
        {{}, {}},
        {{.pendingOrders = 1}, {QStringLiteral("1 pedido por confirmar")}},
        {{.conflicts = 2, .pendingOrders = 3},
         {QStringLiteral("3 pedidos por confirmar"), QStringLiteral("2 ventas por revisar")}},
        {{.conflicts = 1}, {QStringLiteral("1 venta por revisar")}},
        {{.outOfStock = 1}, {QStringLiteral("1 se acabaron")}},
        {{.low = 3}, {QStringLiteral("3 quedan pocos")}},
        {{.unsent = 4, .outOfStock = 2, .low = 5}, {QStringLiteral("2 se acabaron · 5 quedan pocos")}},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.titles.join(QStringLiteral(" / ")).toStdString());
        QStringList titles;
        for (const AttentionTile& tile : attentionTiles(c.counters))
            titles << tile.title;
        EXPECT_EQ(titles, c.titles);
    }
    // By position this is one conflict, one product out of stock and one pending order, so each
    // kind of tile appears once and can be checked by its index.
    const QList<AttentionTile> all = attentionTiles({0, 1, 1, 0, 1});
    // ASSERT rather than EXPECT, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].location, QStringLiteral("/mas/pedidos"));
    EXPECT_EQ(all[1].location, QStringLiteral("/mas/sincronizacion"));
    EXPECT_EQ(all[2].location, QStringLiteral("/inventario"));
    EXPECT_FALSE(all[0].switchesBranch || all[1].switchesBranch);
    EXPECT_TRUE(all[2].switchesBranch);
    // The sold-out icon belongs to a tile with at least one product out of stock; the low-stock
    // icon is checked on a tile with low products alone.
    EXPECT_EQ(all[2].icon, kOutOfStockIcon);
    EXPECT_EQ(attentionTiles({.low = 1}).first().icon, kLowStockIcon);
    // The tile holds a pointer to a colour of AppColors, so this compares which colour was chosen
    // and not its value.
    EXPECT_EQ(all[0].tint, &AppColors::success);
    EXPECT_EQ(all[1].background, &AppColors::softWarning);
}

// The inputs of a dashboard whose values all answered, for the signed-in role.
DashboardInputs answered(bool admin, TodaySummary today = {},
                         std::optional<DashboardReport> report = DashboardReport{}) {
    DashboardInputs inputs;
    inputs.membership =
        Membership(QStringLiteral("America/Havana"), QStringLiteral("b-1"), QStringLiteral("Bodega Ana"),
                   admin ? QStringLiteral("admin") : QStringLiteral("seller"));
    inputs.today = AsyncValue<std::optional<TodaySummary>>::data(today);
    inputs.report = AsyncValue<std::optional<DashboardReport>>::data(report);
    inputs.products = QList<Product>{product("9", "3")};
    // Answered, but with no average to give. This is not the same as still loading, and the view
    // treats it as a goal that is pending for an administrator.
    inputs.average = AsyncValue<std::optional<Decimal>>::data(std::nullopt);
    return inputs;
}

// Default inputs have no answer and no membership. Loading does not count as being offline, so the
// view stays live, the figures show an ellipsis and the title falls back to the app's name.
// Without a membership nobody is an administrator, which leaves the two actions of a seller
// without permissions.
TEST(DashboardView, WhileEverythingLoadsItIsLiveAndShowsPlaceholders) {
    const DashboardView view = dashboardView(DashboardInputs{}, kToday, kNow);
    EXPECT_TRUE(view.live);
    EXPECT_EQ(view.statusText, QStringLiteral("En línea"));
    EXPECT_EQ(view.today, DashboardView::Today::Loading);
    EXPECT_EQ(view.totalText, QStringLiteral("…"));
    EXPECT_EQ(view.countText, QStringLiteral("…"));
    EXPECT_FALSE(view.count.has_value());
    EXPECT_FALSE(view.countSub.has_value());
    EXPECT_FALSE(view.usdText.has_value());
    EXPECT_EQ(view.title, QStringLiteral("Verallo"));
    EXPECT_EQ(view.dateText, QStringLiteral(" · martes 15 de diciembre"));
    EXPECT_EQ(view.weekValue, QStringLiteral("…"));
    EXPECT_FALSE(view.weekCaption.has_value());
    EXPECT_FALSE(view.admin);
    EXPECT_FALSE(view.firstSteps.has_value());
    EXPECT_EQ(view.actions.size(), 2);
}

// `todaySaved` is the local time at which the offline copy of today's summary was stored; absent
// means that the figures are fresh.
struct LiveCase {
    const char* name;
    bool todayFails;
    std::optional<QTime> todaySaved;
    bool reportSaved;
    bool live;
    const char* note;
};

// One saved or failed source is enough to lose the live state. Only a copy of today's summary puts
// its time in the note; a saved report or a failed read gets the general wording.
TEST(DashboardView, IsLiveOnlyWhenNothingCameFromTheOfflineCopyOrFailed) {
    const LiveCase cases[] = {
        {"fresh", false, std::nullopt, false, true, ""},
        {"today failed", true, std::nullopt, false, false, "Cifras sin conexión: puedes seguir vendiendo"},
        {"today from the copy", false, QTime(10, 15), false, false, "Cifras guardadas de las 10:15"},
        {"the report from the copy", false, std::nullopt, true, false,
         "Cifras sin conexión: puedes seguir vendiendo"},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TodaySummary today{2, Decimal(300), {}};
        // Built in local time because the note shows the hour on the machine's clock: 10:15 is
        // then expected in whatever zone the tests run.
        if (c.todaySaved)
            today.savedAt = QDateTime(kToday, *c.todaySaved, Qt::LocalTime);
        DashboardReport report;
        if (c.reportSaved)
            report.savedAt = kNow;
        DashboardInputs inputs = answered(true, today, report);
        if (c.todayFails)
            inputs.today = AsyncValue<std::optional<TodaySummary>>::error(
                std::make_exception_ptr(std::runtime_error("offline")));
        const DashboardView view = dashboardView(inputs, kToday, kNow);
        EXPECT_EQ(view.live, c.live);
        EXPECT_EQ(view.statusText, c.live ? QStringLiteral("En línea") : QStringLiteral("Sin internet"));
        EXPECT_EQ(view.figuresNote, QString::fromUtf8(c.note));
        // A failed read leaves a dash, whereas a saved copy still shows its total, 300 CUP, under
        // the note.
        EXPECT_EQ(view.totalText, c.todayFails ? QStringLiteral("—") : QStringLiteral("300 CUP"));
    }
}

// The same inputs are altered step by step and the view is built anew after each change, so a
// later block inherits whatever the earlier ones left, such as the removed rate.
TEST(DashboardView, WordsTodaysFigures) {
    DashboardInputs inputs = answered(true, TodaySummary{3, Decimal(1000), {}});
    inputs.rate = ExchangeRate(QStringLiteral("r"), Decimal(400), QStringLiteral("eltoque"), kNow);
    inputs.average = AsyncValue<std::optional<Decimal>>::data(Decimal(500));
    DashboardView view = dashboardView(inputs, kToday, kNow);
    EXPECT_EQ(view.count, 3);
    EXPECT_EQ(view.countText, QStringLiteral("3"));
    EXPECT_EQ(view.countSub, QStringLiteral("ventas"));
    EXPECT_EQ(view.totalText, QStringLiteral("1.000 CUP"));
    // 333.333… to six decimals, then to cents.
    EXPECT_EQ(view.averageText, QStringLiteral("333,33 CUP"));
    // 1000 CUP at 400 per dollar is 2.50, and against a normal day of 500 it is 200 %.
    EXPECT_EQ(view.usdText, QStringLiteral("2,50 USD"));
    EXPECT_EQ(view.goalPercent, 200);
    EXPECT_EQ(view.averageSub, QStringLiteral("200 % de un día normal"));
    EXPECT_FALSE(view.goalPending);

    inputs.today = AsyncValue<std::optional<TodaySummary>>::data(TodaySummary{1, Decimal(80), {}});
    inputs.rate.reset();
    inputs.average = AsyncValue<std::optional<Decimal>>::data(std::nullopt);
    view = dashboardView(inputs, kToday, kNow);
    EXPECT_EQ(view.countSub, QStringLiteral("venta"));
    EXPECT_EQ(view.usdText, QStringLiteral("— USD"));
    EXPECT_FALSE(view.goalPercent.has_value());
    EXPECT_TRUE(view.goalPending);

    // Without sales there is no average ticket, since it would divide by zero: the text is absent
    // and the value shows a dash. Zero takes the plural word.
    inputs.today = AsyncValue<std::optional<TodaySummary>>::data(TodaySummary{});
    view = dashboardView(inputs, kToday, kNow);
    EXPECT_EQ(view.countSub, QStringLiteral("ventas"));
    EXPECT_FALSE(view.averageText.has_value());
    EXPECT_EQ(view.averageValue, QStringLiteral("—"));

    // A seller has no goal, not even a pending one.
    DashboardInputs seller = answered(false, TodaySummary{3, Decimal(1000), {}});
    seller.average = AsyncValue<std::optional<Decimal>>::data(Decimal(500));
    view = dashboardView(seller, kToday, kNow);
    EXPECT_FALSE(view.goalPercent.has_value());
    EXPECT_FALSE(view.goalPending);
}

// Turns rows into totals. With `net` each row gets that profit and expenses of 40; without it
// those fields stay as dayRow left them, which makes the view hide the profit pair. The rows are
// taken by value, so the caller's list is not changed.
ReportTotals totals(QList<ReportRow> rows, std::optional<Decimal> net = std::nullopt) {
    for (ReportRow& row : rows) {
        if (net) {
            row.grossProfitCup = *net;
            row.netProfitCup = *net;
            row.expensesCup = Decimal(40);
        }
    }
    return ReportTotals(rows);
}

TEST(DashboardView, WordsTheSummaryBestSellersAndStreak) {
    DashboardReport report;
    // The week adds up to 150 CUP and 2 sales. The month holds one row with a profit of -5, so a
    // negative figure is worded along with its sign.
    report.week = totals({dayRow(1, "100"), dayRow(2, "50")});
    report.month = totals({dayRow(1, "100")}, Decimal(-5));
    for (const auto& [name, units] :
         {std::pair{"Arroz", "12.5"}, {"Café", "10.1"}, {"Sal", "3"}, {"Ají", "0"}})
        report.topProducts.append(TopProduct{QString::fromUtf8(name), Decimal::parse(units), Decimal(1), {}});
    DashboardView view =
        dashboardView(answered(true, TodaySummary{1, Decimal(10), {}}, report), kToday, kNow);
    EXPECT_EQ(view.weekValue, QStringLiteral("150 CUP"));
    EXPECT_EQ(view.weekCaption, QStringLiteral("2 ventas"));
    // No singular for the periods.
    EXPECT_EQ(view.monthCaption, QStringLiteral("1 ventas"));
    EXPECT_TRUE(view.showsProfit);
    EXPECT_TRUE(view.profitNegative);
    EXPECT_EQ(view.profitValue, QStringLiteral("-5 CUP"));
    EXPECT_EQ(view.expensesValue, QStringLiteral("40 CUP"));
    QStringList units;
    // Joining rank and units checks order, numbering and decimal comma in one comparison. The
    // product with 0 units keeps its place as fourth.
    for (const BestSeller& seller : view.bestSellers)
        units << QString::number(seller.rank) + QLatin1Char(' ') + seller.units;
    EXPECT_EQ(units, (QStringList{QStringLiteral("1 12,5 u."), QStringLiteral("2 10,1 u."),
                                  QStringLiteral("3 3 u."), QStringLiteral("4 0 u.")}));
    // Yesterday and the day before from the rows, and today from today's sale.
    EXPECT_EQ(view.streak, 3);

    // A profit of exactly zero is not negative. The empty summary also takes today out of the
    // streak, which drops from 3 to 2 but does not break.
    report.month = totals({dayRow(1, "100")}, Decimal(0));
    view = dashboardView(answered(true, TodaySummary{}, report), kToday, kNow);
    EXPECT_FALSE(view.profitNegative);
    EXPECT_EQ(view.streak, 2);
    view = dashboardView(answered(false, TodaySummary{}, report), kToday, kNow);
    EXPECT_FALSE(view.showsProfit);
    // Without profit figures an administrator has no profit pair either.
    report.month = totals({dayRow(1, "100")});
    EXPECT_FALSE(dashboardView(answered(true, TodaySummary{}, report), kToday, kNow).showsProfit);
}

// `subtitle` is a QString because some cases build it from a time computed in the test; the other
// texts are fixed.
struct RateCase {
    const char* name;
    std::optional<ExchangeRate> rate;
    bool admin;
    const char* value;
    const char* sub;
    const char* title;
    QString subtitle;
};

// An automatic rate is marked out of date once it is more than two hours old, or whenever it
// carries the stale flag. A manual one never gets the mark here, although it is five days old.
// Without a rate the subtitle depends on the role: the administrator is invited to enter one, the
// seller is told to wait.
TEST(DashboardView, WordsTheRate) {
    const QDateTime days = QDateTime(QDate(2026, 12, 10), QTime(9, 30), Qt::LocalTime);
    // One second beyond the two hours, and below it exactly two hours: the pair fixes the limit as
    // inclusive on the fresh side. Both are local times so that the expected text, formatted from
    // them, matches the view's in any zone.
    const QDateTime late = kNow.addSecs(-7201).toLocalTime();
    const QDateTime fresh = kNow.addSecs(-7200).toLocalTime();
    const RateCase cases[] = {
        {"manual, days old", ExchangeRate(QStringLiteral("m"), Decimal(510), QStringLiteral("manual"), days),
         true, "510 CUP", "Manual", "1 USD = 510 CUP", QStringLiteral("Manual · 10/12 09:30")},
        {"automatic, 2 h and 1 s old",
         ExchangeRate(QStringLiteral("a"), Decimal(505), QStringLiteral("eltoque"), late), true, "505 CUP",
         "elTOQUE", "1 USD = 505 CUP",
         QStringLiteral("elTOQUE · ") + late.toString(QStringLiteral("dd/MM HH:mm")) +
             QStringLiteral(" · desactualizada")},
        {"automatic, exactly 2 h old",
         ExchangeRate(QStringLiteral("a"), Decimal(505), QStringLiteral("eltoque"), fresh), true, "505 CUP",
         "elTOQUE", "1 USD = 505 CUP",
         QStringLiteral("elTOQUE · ") + fresh.toString(QStringLiteral("dd/MM HH:mm"))},
        {"automatic, flagged stale",
         ExchangeRate(QStringLiteral("a"), Decimal(505), QStringLiteral("eltoque"), fresh, std::nullopt,
                      true),
         false, "505 CUP", "elTOQUE", "1 USD = 505 CUP",
         QStringLiteral("elTOQUE · ") + fresh.toString(QStringLiteral("dd/MM HH:mm")) +
             QStringLiteral(" · desactualizada")},
        {"none, administrator", std::nullopt, true, "—", "Sin tasa", "Sin tasa de cambio",
         QStringLiteral("Toca para escribir la tasa de hoy")},
        {"none, seller", std::nullopt, false, "—", "Sin tasa", "Sin tasa de cambio",
         QStringLiteral("El administrador aún no la ha puesto")},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardInputs inputs = answered(c.admin);
        inputs.rate = c.rate;
        const DashboardView view = dashboardView(inputs, kToday, kNow);
        EXPECT_EQ(view.rateValue, QString::fromUtf8(c.value));
        EXPECT_EQ(view.rateSub, QString::fromUtf8(c.sub));
        EXPECT_EQ(view.rateTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(view.rateSubtitle, c.subtitle);
    }
}

// An absent `monthCount` means no report, which is different from a report with 0 sales; absent
// `products` means not read yet, which is different from an empty catalogue.
struct FirstStepsCase {
    const char* name;
    bool admin;
    std::optional<QList<Product>> products;
    int todayCount;
    std::optional<int> monthCount;
    bool rate;
    std::optional<FirstStepsFacts> facts;
};

// The steps appear while the catalogue is empty or while nothing has been sold today or this
// month. With products but no report, past sales are unknown, so nothing is offered; with an empty
// catalogue the report does not matter. In the facts the first value stands for products and the
// third for a rate.
TEST(DashboardView, OffersTheFirstStepsToANewShopsAdministrator) {
    const QList<Product> some{product("9", "3")};
    const FirstStepsCase cases[] = {
        {"no products yet", true, QList<Product>{}, 0, 0, false, FirstStepsFacts{false, false, false}},
        {"no products, no report", true, QList<Product>{}, 0, std::nullopt, true,
         FirstStepsFacts{false, false, true}},
        {"products, nothing sold this month", true, some, 0, 0, false, FirstStepsFacts{true, false, false}},
        {"products and a sale this month", true, some, 0, 1, false, std::nullopt},
        {"products and a sale today", true, some, 1, 1, false, std::nullopt},
        {"products, no report", true, some, 0, std::nullopt, false, std::nullopt},
        {"products not read yet", true, std::nullopt, 0, 0, false, std::nullopt},
        {"a seller", false, QList<Product>{}, 0, 0, false, std::nullopt},
    };
    for (const FirstStepsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DashboardReport> report;
        if (c.monthCount) {
            report.emplace();
            // A count of 0 leaves the report present with empty totals, so the view can tell that
            // nothing was sold from not knowing.
            if (*c.monthCount > 0)
                report->month = totals({dayRow(1, "10", *c.monthCount)});
        }
        DashboardInputs inputs =
            answered(c.admin, TodaySummary{c.todayCount, Decimal(c.todayCount * 10), {}}, report);
        // Replaces the one product that answered() puts in, including with nullopt for a catalogue
        // that is still being read.
        inputs.products = c.products;
        if (c.rate)
            inputs.rate = ExchangeRate(QStringLiteral("r"), Decimal(400), QStringLiteral("manual"), kNow);
        EXPECT_EQ(dashboardView(inputs, kToday, kNow).firstSteps, c.facts);
    }
}

} // namespace
