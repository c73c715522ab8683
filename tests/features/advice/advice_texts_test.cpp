/*
 * Checks the advice data types and their texts without a backend: JSON goes in through the
 * fromJson functions, and what comes out is compared as values, sentences, lights and actions. The
 * types differ in how they take bad input: a brief or a price row throws FormatException, while a
 * sales pattern that cannot be shown comes back empty. Amounts are accepted as numbers or as text
 * and compared as exact decimals.
 */
#include "features/advice/data/assistant_data.h"
#include "features/advice/data/brief.h"
#include "features/advice/data/price_risk.h"
#include "features/advice/ui/price_protection_screen.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

TEST(PriceTexts, MarginsAndTheDollarsRiseAreRoundedOnTheExactDecimal) {
    struct Row {
        const char* fraction;
        int places;
        const char* shown;
    };
    // 0.285 and 0.255 lie just below their halves in binary floating point, which would give 28 and 25.
    const Row rows[] = {{"0.285", 0, "29"},   {"0.285", 1, "28.5"}, {"0.255", 0, "26"},
                        {"0.125", 1, "12.5"}, {"0.1", 1, "10"},     {"0.12345", 1, "12.3"},
                        {"-0.125", 0, "-13"}, {"0", 1, "0"},        {"0.0049", 0, "0"},
                        {"1.5", 1, "150"}};
    for (const Row& row : rows)
        EXPECT_EQ(percentText(d(row.fraction), row.places), QString::fromUtf8(row.shown)) << row.fraction;
    EXPECT_EQ(PriceProtectionScreen::rateText(d("0.125")), QString::fromUtf8("Variación del dólar: 12.5 %"));
    // In order after the name: price, replacement cost, margin now, margin before, suggested price
    // and the dollar's rise. 10 of 100 remain over a cost of 90, hence 10 %.
    PriceRiskRow row{"p", "Arroz", d("100"), d("90"), d("0.1"), d("0.285"), d("126"), d("0.125")};
    EXPECT_EQ(PriceProtectionScreen::marginsText(row), QString::fromUtf8("Ganas 10 % (antes 29 %)"));
    EXPECT_EQ(PriceProtectionScreen::pricesText(row), QString::fromUtf8("Hoy 100 CUP · repones a 90 CUP"));
    EXPECT_TRUE(
        PriceProtectionScreen::summaryText(1).contains(QString::fromUtf8("estos 1 producto cuesta más")));
    EXPECT_TRUE(
        PriceProtectionScreen::summaryText(3).contains(QString::fromUtf8("estos 3 productos cuesta más")));
}

TEST(PriceRiskRows, ReadAmountsAsNumbersOrTextsAndNeedAProductId) {
    const PriceRiskRow row = PriceRiskRow::fromJson(Json{{"product_id", "p-1"},
                                                         {"name", 7},
                                                         {"price_cup", "100.50"},
                                                         {"repl_cost_cup", 90},
                                                         {"margin_now", 0.1},
                                                         {"suggested_price_cup", "126"}});
    // A number for the name is taken as its text, and the two fractions missing from the answer
    // read as zero. The product id has no such default: without it the row throws.
    EXPECT_EQ(row.name, QStringLiteral("7"));
    EXPECT_EQ(row.priceCup, d("100.5"));
    EXPECT_EQ(row.marginNow, d("0.1"));
    EXPECT_EQ(row.marginBefore, Decimal(0));
    EXPECT_EQ(row.rateChange, Decimal(0));
    EXPECT_THROW(PriceRiskRow::fromJson(Json{{"name", "Arroz"}}), FormatException);
    EXPECT_THROW(PriceRiskRow::fromJson(Json{{"product_id", "p"}, {"price_cup", "caro"}}), FormatException);
    EXPECT_THROW(PriceRiskRow::fromJson(Json("p")), FormatException);
}

Brief briefOf(const Json& answer) {
    return Brief::fromJson(answer);
}

TEST(BriefTexts, TheHeadlineComparesWithLastWeekBeyondFourPercent) {
    struct Row {
        int sales;
        const char* revenue;
        Json lastWeek;
        const char* ending;
    };
    // The comparison needs more than 4 %: 104 against 100 is exactly 4 and says nothing, 105 says
    // 5. The same holds downwards at 96 and 95. With last week at zero or unknown there is nothing
    // to divide by, so the sentence ends early.
    const Row rows[] = {
        {3, "105", 100, ", un 5 % más que el mismo día de la semana pasada."},
        {3, "104", 100, "."},
        {3, "96", 100, "."},
        {3, "95", 100, ", un 5 % menos que el mismo día de la semana pasada (aún no termina el día)."},
        {3, "105", 0, "."},
        {3, "105", nullptr, "."},
        // 97 / 3 has no finite decimals: cut to 32.3333, so 3233 %.
        {3, "100", 3, ", un 3233 % más que el mismo día de la semana pasada."},
        // 4.5 % rounds half away from zero to 5.
        {3, "104.5", "100", ", un 5 % más que el mismo día de la semana pasada."},
        {1, "50", nullptr, "."},
    };
    for (const Row& row : rows) {
        Json answer{{"today", {{"sales", row.sales}, {"revenue", row.revenue}}}};
        // A null in the table stands for a key left out of the answer altogether.
        if (!row.lastWeek.is_null())
            answer["lastweek_revenue"] = row.lastWeek;
        const QString headline = briefOf(answer).headline();
        EXPECT_TRUE(headline.endsWith(QString::fromUtf8(row.ending))) << headline.toStdString();
        EXPECT_TRUE(headline.startsWith(QStringLiteral("Hoy llevas "))) << headline.toStdString();
    }
    EXPECT_TRUE(
        briefOf(Json{{"today", {{"sales", 1}, {"revenue", 50}}}}).headline().contains(" en 1 venta."));
    EXPECT_EQ(briefOf(Json::object()).headline(), QString::fromUtf8("Todavía no hay ventas hoy."));
}

TEST(BriefTexts, TheLightTakesTheFirstRuleThatHolds) {
    struct Row {
        Json answer;
        Light light;
    };
    // Three products at risk or three sold out make red, two at risk just yellow. Ten low products
    // or forty open debts still give yellow, and a waste of 0.01 is enough for it.
    const Row rows[] = {
        {Json{{"price_risk", 3}}, Light::Red},
        {Json{{"out_of_stock", 3}}, Light::Red},
        {Json{{"price_risk", 2}}, Light::Yellow},
        {Json{{"low_stock", 10}}, Light::Yellow},
        {Json{{"receivables", {{"count", 40}, {"total", "9000"}}}}, Light::Yellow},
        {Json{{"waste_cost", "0.01"}}, Light::Yellow},
        {Json{{"waste_cost", 0}, {"low_stock", 0}}, Light::Green},
        {Json::object(), Light::Green},
    };
    for (const Row& row : rows)
        EXPECT_EQ(briefOf(row.answer).light(), row.light) << row.answer.dump();
}

TEST(BriefTexts, AtMostThreeActionsInTheirFixedOrder) {
    // Four reasons for an action are present and the cap is three: the money owed comes last and
    // falls off. The next brief has nothing else, so there it shows.
    const Brief all = briefOf(Json{{"price_risk", 1},
                                   {"out_of_stock", 2},
                                   {"low_stock", 1},
                                   {"receivables", {{"count", 2}, {"total", "300"}}}});
    const QList<BriefAction> actions = all.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0],
              (BriefAction{VrIcon{57488}, "/mas/precios",
                           QString::fromUtf8("Sube el precio de 1 producto: el dólar subió y ya no "
                                             "ganas lo de antes")}));
    EXPECT_EQ(actions[1],
              (BriefAction{VrIcon{57501}, "/mas/asistente",
                           QString::fromUtf8("2 productos agotados: repón para no perder ventas")}));
    EXPECT_EQ(actions[2],
              (BriefAction{VrIcon{57444}, "/mas/asistente", QString::fromUtf8("1 producto con poco stock")}));

    const QList<BriefAction> owed =
        briefOf(Json{{"receivables", {{"count", 1}, {"total", "1500"}}}}).actions();
    ASSERT_EQ(owed.size(), 1);
    // 1500 is written 1.500, the point grouping thousands.
    EXPECT_EQ(owed[0], (BriefAction{VrIcon{57382}, "/mas/por-cobrar",
                                    QString::fromUtf8("Cobra 1 venta fiada (1.500 CUP)")}));
    // Only waste: the light turns, but there is nothing to do.
    const Brief waste = briefOf(Json{{"waste_cost", "25"}});
    EXPECT_EQ(waste.light(), Light::Yellow);
    EXPECT_TRUE(waste.actions().isEmpty());
}

TEST(BriefReading, CountsMustBeNumbersAndAmountsDecimals) {
    const Brief read = briefOf(Json{{"today", {{"sales", 2.9}, {"revenue", "150.5"}, {"cost", 100}}},
                                    {"price_risk", nullptr},
                                    {"receivables", nullptr},
                                    {"waste_cost", "3"}});
    // A count with decimals is cut, not rounded: 2.9 sales give 2. Null for a count or a whole
    // section reads as zero. Profit is 150.5 - 100 = 50.5.
    EXPECT_EQ(read.sales, 2);
    EXPECT_EQ(read.revenue, d("150.5"));
    EXPECT_EQ(read.profit(), d("50.5"));
    EXPECT_EQ(read.risk, 0);
    EXPECT_EQ(read.owedCount, 0);
    EXPECT_EQ(read.waste, Decimal(3));
    // Each of these would give a wrong figure or none: the whole brief is refused instead.
    for (const Json& bad :
         {Json{{"price_risk", "3"}}, Json{{"today", {{"sales", "2"}}}},
          Json{{"receivables", {{"count", true}}}}, Json{{"today", "hoy"}}, Json{{"waste_cost", "mucho"}},
          Json{{"low_stock", 1e12}}, Json::array(), Json("x")})
        EXPECT_THROW(briefOf(bad), FormatException) << bad.dump();
}

TEST(SalesPatterns, RowsThatSayNothingShowableAreLeftOut) {
    struct Row {
        Json row;
        std::optional<SalesPattern> read;
    };
    // Hours 24 and -1 are out of range, and weekdays run from 1 to 7. A bucket of 7.0 is whole and
    // passes, and a count of 3.9 is cut to 3. A rejected row gives an empty result instead of
    // throwing, so the list reader can skip it.
    const Row rows[] = {
        {Json{{"kind", "hour"}, {"bucket", 18}, {"sales_count", 40}},
         SalesPattern{PatternKind::Hour, 18, 40}},
        {Json{{"kind", "dow"}, {"bucket", 7.0}, {"sales_count", 3.9}},
         SalesPattern{PatternKind::Weekday, 7, 3}},
        {Json{{"kind", "hour"}, {"bucket", nullptr}, {"sales_count", 4}}, std::nullopt},
        {Json{{"kind", "hour"}, {"bucket", 9}, {"sales_count", nullptr}}, std::nullopt},
        {Json{{"kind", "hour"}, {"bucket", 9}}, std::nullopt},
        {Json{{"kind", "hour"}, {"bucket", "9"}, {"sales_count", 4}}, std::nullopt},
        {Json{{"kind", "dow"}, {"bucket", 1}, {"sales_count", "12"}}, std::nullopt},
        {Json{{"kind", "dow"}, {"bucket", 0}, {"sales_count", 5}}, std::nullopt},
        {Json{{"kind", "dow"}, {"bucket", 8}, {"sales_count", 5}}, std::nullopt},
        {Json{{"kind", "hour"}, {"bucket", 24}, {"sales_count", 5}}, std::nullopt},
        {Json{{"kind", "hour"}, {"bucket", -1}, {"sales_count", 5}}, std::nullopt},
        {Json{{"kind", "month"}, {"bucket", 1}, {"sales_count", 5}}, std::nullopt},
        {Json{{"bucket", 1}, {"sales_count", 5}}, std::nullopt},
        {Json("hour"), std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SalesPattern::fromJson(row.row), row.read) << row.row.dump();
}

TEST(SalesPatterns, StrongHoursBestDayAndBars) {
    const auto hour = [](int bucket, int count) { return SalesPattern{PatternKind::Hour, bucket, count}; };
    const auto day = [](int bucket, int count) { return SalesPattern{PatternKind::Weekday, bucket, count}; };
    // Counts 9, 9 and 5 are the three highest of the hours; 07:00 with a single sale is left out.
    const SalesPatternView view = SalesPatternView::of(
        {hour(12, 5), day(3, 20), hour(18, 9), hour(9, 9), day(5, 40), hour(7, 1), day(6, 40), day(3, 10)});
    // Equal counts keep the server's order: 18 came before 9.
    EXPECT_EQ(view.strongHours, (QList<int>{18, 9, 12}));
    EXPECT_EQ(view.strongHoursText(), QString::fromUtf8("Tus horas fuertes: 18:00 · 09:00 · 12:00"));
    // Friday and Saturday tie: Friday came first.
    EXPECT_EQ(view.bestDay, 5);
    EXPECT_EQ(view.bestDayText(), QString::fromUtf8("Tu mejor día: viernes"));
    EXPECT_EQ(view.top, 40);
    // A bar is the day's share of the top count times 50, plus 6: 40 of 40 gives 56, 10 of 40
    // gives 18.5, and a day without a row keeps the bare 6.
    EXPECT_EQ(view.barHeight(5), 56);
    // The later Wednesday row replaced the first.
    EXPECT_EQ(view.barHeight(3), 10.0 / 40 * 50 + 6);
    EXPECT_EQ(view.barHeight(1), 6);

    const SalesPatternView hoursOnly = SalesPatternView::of({hour(20, 3)});
    EXPECT_TRUE(hoursOnly.hasHours);
    EXPECT_FALSE(hoursOnly.bestDay);
    EXPECT_TRUE(hoursOnly.bestDayText().isEmpty());
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(hoursOnly.barHeight(d), 6);
    EXPECT_FALSE(SalesPatternView::of({day(1, 0)}).hasHours);
    // The top is held at 1 or more, so a week with no sales does not lead to a division by zero.
    EXPECT_EQ(SalesPatternView::of({day(1, 0)}).top, 1);
}

TEST(AssistantTexts, TheRestockStatusAndTheShoppingList) {
    // The second value is the quantity to buy and the fourth the stock. The quantity decides the
    // shopping list, the stock the status.
    const RestockSuggestion soldOut{"Arroz", d("5"), "kg", Decimal(0), d("3")};
    const RestockSuggestion lasting{"Aceite", Decimal(0), "L", d("12.000"), d("2.5")};
    const RestockSuggestion low{"Jabón", d("1.25"), "u", d("3"), std::nullopt};
    // Zero stock and, further down, negative stock both read as sold out, whatever days are given.
    EXPECT_EQ(restockStatusText(soldOut), QStringLiteral("Agotado"));
    EXPECT_EQ(restockStatusText(lasting), QString::fromUtf8("Quedan 12 L · alcanza 2,5 días"));
    EXPECT_EQ(restockStatusText(low), QStringLiteral("Quedan 3 u (stock bajo)"));
    EXPECT_EQ(restockStatusText({"Sal", d("1"), "kg", d("-2"), d("4")}), QStringLiteral("Agotado"));

    // Aceite has a quantity of zero and is skipped; with nothing left to buy the list is its
    // heading alone.
    EXPECT_EQ(shoppingListText({soldOut, lasting, low}, QStringLiteral("Bodega")),
              QString::fromUtf8("Lista de compra · Bodega\n• Arroz: 5 kg\n• Jabón: 1,25 u"));
    EXPECT_EQ(shoppingListText({lasting}, QStringLiteral("Bodega")),
              QString::fromUtf8("Lista de compra · Bodega"));
    EXPECT_EQ(shoppingListText({}, QStringLiteral("mi negocio")),
              QString::fromUtf8("Lista de compra · mi negocio"));
}

TEST(AssistantTexts, SlowMoversAndRestockRowsReadNumbersOrTexts) {
    EXPECT_EQ(SlowMover::fromJson(Json{{"name", "Ron"}, {"stock", "4"}, {"unit", "u"}, {"tied_cup", 1200.5}}),
              (SlowMover{"Ron", d("4"), "u", d("1200.5")}));
    // Fields that are missing read as zero or empty text, while text that is no number throws.
    EXPECT_EQ(SlowMover::fromJson(Json{{"name", 12}}), (SlowMover{"12", Decimal(0), "", Decimal(0)}));
    EXPECT_THROW(SlowMover::fromJson(Json{{"name", "Ron"}, {"tied_cup", "mucho"}}), FormatException);
    const RestockSuggestion row = RestockSuggestion::fromJson(
        Json{{"name", 5}, {"stock", "2"}, {"unit", "kg"}, {"days_left", nullptr}, {"suggested_qty", 3}});
    // Days left stay empty when null: unknown is not the same as zero days.
    EXPECT_EQ(row, (RestockSuggestion{"5", Decimal(3), "kg", Decimal(2), std::nullopt}));
    EXPECT_EQ(RestockSuggestion::fromJson(Json{{"days_left", "2.5"}}).daysLeft, d("2.5"));
}

} // namespace
