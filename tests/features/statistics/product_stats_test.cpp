/*
 * Checks the product statistics: the texts built from the server's rows, the screen as a ranking
 * or as one product's series, and the section of quantity tiers. A chip sets the unit and starts a
 * load; the flow holds its state, and the screen draws from it a skeleton, figures, the words for
 * nothing sold or a failure. Loads can overlap, and the newest one wins. The tier section loads by
 * itself and stays empty when that fails. Sales and faults are put in place before the load that
 * should see them.
 */
#include "../reports/reports_fixture.h"

#include "app/errors/friendly_error.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/skeleton.h"
#include "app/ui/text_block.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "features/reports/ui/bar_chart.h"
#include "features/statistics/data/product_stats.h"
#include "features/statistics/data/product_stats_flow.h"
#include "features/statistics/ui/product_stats_screen.h"
#include "features/statistics/ui/quantity_tier_section.h"
#include "support/backend/product_stats_procedures.h"
#include "support/device_zone.h"
#include "support/settle.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

struct LabelCase {
    StatsUnit unit;
    const char* start;
    const char* label;
};

TEST(ProductStatsTextsTest, APeriodIsNamedByTheDateTheServerWrote) {
    // In a zone behind UTC: read as a local time, midnight UTC of the 1st would be the evening of the 28th.
    DeviceZone zone("CST6CDT");
    // The date is taken from the text as written: the -05:00 row stays on the 15th, and a space in
    // place of the T or no time at all is accepted. A text with no date gives an empty label.
    for (const LabelCase& row : {
             LabelCase{StatsUnit::day, "2026-03-01T00:00:00+00:00", "1 mar"},
             LabelCase{StatsUnit::day, "2026-03-01T00:00:00Z", "1 mar"},
             LabelCase{StatsUnit::day, "2026-12-15T00:00:00-05:00", "15 dic"},
             LabelCase{StatsUnit::week, "2026-09-07", "sem 7 sept"},
             LabelCase{StatsUnit::month, "2026-03-01 00:00:00+00", "mar"},
             LabelCase{StatsUnit::year, "2025-01-01T00:00:00+00:00", "2025"},
             LabelCase{StatsUnit::day, "pronto", ""},
         }) {
        SCOPED_TRACE(row.start);
        EXPECT_EQ(statsPeriodLabel(row.unit, Json(row.start)), QString::fromUtf8(row.label));
    }
    // Under the bars, short.
    EXPECT_EQ(statsBarLabel(StatsUnit::day, Json("2026-03-01T00:00:00+00:00")), "1");
    EXPECT_EQ(statsBarLabel(StatsUnit::week, Json("2026-09-07")), "7/9");
    EXPECT_EQ(statsBarLabel(StatsUnit::month, Json("2026-03-01")), "mar");
    EXPECT_EQ(statsPeriodLabel(StatsUnit::day, Json()), "");
}

TEST(ProductStatsTextsTest, RankingLinesTiersAndTotalsReadMissingFiguresAsZero) {
    // The id arrives as a number here and is kept as text; 3.000 loses its zeros, and the missing
    // revenue and profit read as zero.
    const RankingLine bare = rankingLine(Json{{"product_id", 42}, {"name", "Pan"}, {"quantity", "3.000"}});
    EXPECT_EQ(bare.productId, "42");
    // No unit: the two spaces stay where it would stand.
    EXPECT_EQ(bare.subtitle, "3  · ganancia " + Money::cup(0));
    EXPECT_EQ(bare.revenue, Money::cup(0));
    EXPECT_EQ(rankingLine(Json{{"quantity", 2.5}, {"unit", "kg"}, {"profit_cup", "12.50"}}).subtitle,
              "2,5 kg · ganancia " + Money::cup(Decimal::parse("12.5")));
    // The unit agrees with its number.
    EXPECT_EQ(rankingLine(Json{{"quantity", 73}, {"unit", "unidad"}}).subtitle,
              "73 unidades · ganancia " + Money::cup(0));
    EXPECT_EQ(rankingLine(Json{{"quantity", "1.000"}, {"unit", "unidad"}}).subtitle,
              "1 unidad · ganancia " + Money::cup(0));

    // A minimum of zero is the plain price; above it the title says from how many units it
    // applies.
    for (const auto& [minimum, title] :
         {std::pair{Json(0), "Precio normal"}, std::pair{Json(2.5), "Desde 2,5"},
          std::pair{Json("3.000"), "Desde 3"}}) {
        SCOPED_TRACE(minimum.dump());
        EXPECT_EQ(tierTitle(Json{{"min_quantity", minimum}, {"unit_price_cup", 90}}),
                  QString::fromUtf8(title) + " · " + Money::cup(90));
    }
    EXPECT_EQ(tierDetail(Json{{"units", 12}, {"revenue_cup", 1080}}),
              "12 u · " + Money::cup(1080) + " · ganancia " + Money::cup(0));

    // The second row is an empty object: it adds zero and does not stop the sum. A figure that is
    // there but is no number throws instead, so a broken answer is not shown as a total.
    const StatsTotals totals =
        statsTotals({Json{{"revenue_cup", "10.5"}, {"profit_cup", -2}}, Json::object()});
    EXPECT_EQ(totals.revenue, Decimal::parse("10.5"));
    EXPECT_EQ(totals.profit, Decimal(-2));
    EXPECT_THROW(statsTotals({Json{{"revenue_cup", "mucho"}}}), FormatException);
}

TEST(ProductStatsTextsTest, AFailureSaysWhatTheUserCanDo) {
    const QString offline = QStringLiteral("Necesita conexión para ver las estadísticas.");
    // The refusal is raised on the device with its words ready and is shown as it stands.
    EXPECT_EQ(productStatsErrorText(std::make_exception_ptr(StateError(kProductStatsRefusal))),
              kProductStatsRefusal);
    // Timeouts and transport failures both mean there was no answer, so they share the words about
    // the connection; an error the server did send goes through friendlyError.
    EXPECT_EQ(productStatsErrorText(std::make_exception_ptr(TimeoutException())), offline);
    EXPECT_EQ(productStatsErrorText(std::make_exception_ptr(TransportException(QStringLiteral("refused")))),
              offline);
    const auto refused = std::make_exception_ptr(PostgrestException(QStringLiteral("ADMIN_REQUIRED")));
    EXPECT_EQ(productStatsErrorText(refused), friendlyError(refused));
}

class ProductStatsTest : public ReportsUiTest {
protected:
    void SetUp() override {
        ReportsUiTest::SetUp();
        installProductStatsProcedures(backend);
    }

    // Without a product the screen is the ranking, and with one it is that product's series, so
    // the first argument is simply whether the id is missing. The flow may have no state yet,
    // which is why the wait asks for one before looking at isLoading.
    ProductStatsScreen* open(std::optional<QString> productId = {}, std::optional<QString> name = {}) {
        auto* screen = show(new ProductStatsScreen(*container, !productId, productId, name));
        EXPECT_TRUE(
            settleUntil([&] { return screen->flow()->state() && !screen->flow()->state()->isLoading(); }));
        return screen;
    }

    // Lets every answer asked for land.
    void settleAll() { test::settle(*db, {.network = net.client.get(), .container = container.get()}); }

    Json ranking(int unitIndex) const {
        return Json{{"p_business", sstr(business())}, {"p_unit", statsUnits()[size_t(unitIndex)].id}};
    }
};

TEST_F(ProductStatsTest, TheRankingOfTheDayThenOfTheMonthWithTheTiersAtTheEnd) {
    // Today is 15 December: the first sale counts for the day and the month, the second for the
    // month alone.
    recordSale(0, "3", utc(2026, 12, 15, 14));
    recordSale(1, "2", utc(2026, 12, 3, 14));
    ProductStatsScreen* screen = open();
    EXPECT_FALSE(screen->bar()->isVisible());
    EXPECT_EQ(callsOf("product_ranking"), QList<Json>{ranking(0)});
    ASSERT_NE(screen->list(), nullptr);
    EXPECT_EQ(screen->totalLabel()->text(), "Hoy");
    const Decimal price = Money::parse(serverProduct(0)["price_cup"]);
    EXPECT_EQ(screen->totalValue()->text(), Money::cup(price * 3));
    ASSERT_EQ(screen->shownRows().size(), 1);
    EXPECT_TRUE(screen->shownRows()[0].startsWith(qstr(serverProduct(0)["name"].get<std::string>()) + "|3 "));
    EXPECT_TRUE(screen->chips()[0]->isChecked());
    ASSERT_NE(screen->tiers(), nullptr);

    screen->chips()[2]->click();
    // This relies on the click putting the flow into loading at once; otherwise the wait would end
    // on the day's old answer.
    ASSERT_TRUE(settleUntil([&] { return !screen->flow()->state()->isLoading(); }));
    EXPECT_EQ(callsOf("product_ranking").last(), ranking(2));
    EXPECT_TRUE(screen->chips()[2]->isChecked());
    EXPECT_FALSE(screen->chips()[0]->isChecked());
    EXPECT_EQ(screen->totalLabel()->text(), "Este mes");
    EXPECT_EQ(screen->shownRows().size(), 2);
}

TEST_F(ProductStatsTest, OnlyTheNewestLoadIsShown) {
    recordSale(0, "3", utc(2026, 12, 15, 14));
    recordSale(1, "2", utc(2026, 12, 3, 14));
    // The day's answer takes its time; the month's, asked meanwhile, comes first.
    backend.addFault("POST", rpcPath(QStringLiteral("product_ranking")), Fault::delayed(5000, 1));
    // Not through open(), which would wait for the delayed answer itself.
    auto* screen = show(new ProductStatsScreen(*container, true));
    // The day's request has to be on its way before the chip is clicked, or there would be no
    // older answer to ignore.
    ASSERT_TRUE(settleUntil([&] { return callsOf("product_ranking").size() == 1; }));
    screen->chips()[2]->click();
    ASSERT_TRUE(settleUntil([&] { return !screen->flow()->state()->isLoading(); }));
    EXPECT_EQ(screen->shownRows().size(), 2);
    // Six seconds pass the 5000 ms of delay, and the day's answer, with one row, lands last. The
    // two rows of the month must stay.
    clock.advance(std::chrono::seconds(6));
    settleAll();
    EXPECT_EQ(screen->flow()->unit(), StatsUnit::month);
    EXPECT_EQ(screen->totalLabel()->text(), "Este mes");
    EXPECT_EQ(screen->shownRows().size(), 2);
}

TEST_F(ProductStatsTest, TheChosenChipLoadsAgainAndAFailureCanBeRetried) {
    ProductStatsScreen* screen = open();
    // Nothing sold: the words for it, not a total of zero.
    ASSERT_NE(screen->nothingSold(), nullptr);
    EXPECT_EQ(screen->list(), nullptr);

    backend.addFault("POST", rpcPath(QStringLiteral("product_ranking")),
                     Fault::answer(503, Json{{"message", "x"}}));
    // The day's chip is already the chosen one; clicking it still loads again, and the skeleton is
    // up before events run.
    screen->chips()[0]->click();
    EXPECT_NE(screen->skeleton(), nullptr);
    ASSERT_TRUE(settleUntil([&] { return screen->failure() != nullptr; }));
    EXPECT_EQ(screen->failure()->message(), productStatsErrorText(screen->flow()->state()->error()));

    backend.clearFaults();
    backend.addFault("POST", rpcPath(QStringLiteral("product_ranking")), Fault::dropped());
    screen->chips()[0]->click();
    ASSERT_TRUE(settleUntil([&] { return screen->failure() != nullptr; }));
    EXPECT_EQ(screen->failure()->message(), "Necesita conexión para ver las estadísticas.");
    // One for opening and one for each of the two failures, with no retry in between.
    EXPECT_EQ(callsOf("product_ranking").size(), 3);
}

TEST_F(ProductStatsTest, ASellerReadsTheRefusalAndTheServerIsNotAsked) {
    recordSale(0, "3", utc(2026, 12, 15, 14));
    becomeSeller();
    ProductStatsScreen* screen = open();
    ASSERT_NE(screen->failure(), nullptr);
    EXPECT_EQ(screen->failure()->message(), kProductStatsRefusal);
    auto* product = show(new ProductStatsScreen(*container, false, productId(0)));
    ASSERT_TRUE(settleUntil([&] { return product->failure() != nullptr; }));
    QuantityTierStatsSection* tiers = show(new QuantityTierStatsSection(*container));
    settleAll();
    EXPECT_TRUE(tiers->products().empty());
    for (const char* procedure : {"product_ranking", "product_stats", "quantity_tier_stats"})
        EXPECT_TRUE(callsOf(procedure).isEmpty()) << procedure;
}

TEST_F(ProductStatsTest, AProductsSeriesOldestFirstInTheChartNewestFirstBelow) {
    recordSale(0, "3", utc(2026, 12, 15, 14));
    recordSale(0, "1", utc(2026, 12, 14, 14));
    ProductStatsScreen* screen = open(productId(0), QStringLiteral("Refresco"));
    const Decimal price = Money::parse(serverProduct(0)["price_cup"]);
    EXPECT_EQ(screen->bar()->title(), "Refresco");
    EXPECT_EQ(callsOf("product_stats"), (QList<Json>{Json{{"p_business", sstr(business())},
                                                          {"p_product", sstr(productId(0))},
                                                          {"p_unit", "day"},
                                                          {"p_periods", 14}}}));
    ASSERT_NE(screen->chart(), nullptr);
    EXPECT_EQ(screen->tiers(), nullptr);
    EXPECT_EQ(screen->totalLabel()->text(), "Total del rango");
    // Fourteen days ending today: 15 - 13 = 2, so the labels run from 2 to 15 and the last bar has
    // index 13.
    const QStringList labels = screen->chart()->labels();
    ASSERT_EQ(labels.size(), 14);
    EXPECT_EQ(labels.last(), "15");
    EXPECT_EQ(labels.first(), "2");
    screen->chart()->select(13);
    EXPECT_EQ(screen->chart()->headerText(), "15 dic · " + Money::cup(price * 3));
    ASSERT_EQ(screen->shownRows().size(), 14);
    // The list runs the other way from the chart. The last part is the profit: three units at the
    // price less three at the cost. Days with no sale keep a row, with 0 uds.
    EXPECT_EQ(screen->shownRows()[0],
              "15 dic|3 uds. · " + Money::cup(price * 3) + "|" +
                  Money::cup(price * 3 - Decimal(serverProduct(0)["cost_cup"].get<int>()) * 3));
    EXPECT_TRUE(screen->shownRows()[1].startsWith("14 dic|1 uds."));
    EXPECT_TRUE(screen->shownRows()[13].startsWith("2 dic|0 uds."));

    screen->chips()[3]->click();
    ASSERT_TRUE(settleUntil([&] { return !screen->flow()->state()->isLoading(); }));
    EXPECT_EQ(callsOf("product_stats").last()["p_periods"], 5);
    EXPECT_EQ(screen->chart()->labels(), (QStringList{"2022", "2023", "2024", "2025", "2026"}));

    auto* untitled = show(new ProductStatsScreen(*container, false, productId(0)));
    EXPECT_EQ(untitled->bar()->title(), "Estadísticas");
}

TEST_F(ProductStatsTest, TheTiersLoadOncePerSectionAndStayOutWhenTheyFail) {
    // A reference, so the tier is added to the product the server itself holds.
    Json& product = serverProduct(0);
    product["price_tiers"] = Json::array({Json{{"min_quantity", 6}, {"unit_price_cup", 90}}});
    // Built by hand because the line has to carry the tier's price: 6 units at 90, which is the
    // 540 of the card. The sale after it is one unit at the normal price.
    RecordedSale sale;
    sale.businessId = business();
    sale.number = 1;
    sale.soldAt = utc(2026, 12, 10);
    sale.soldBy = shop.userId;
    sale.lines.append({QStringLiteral("Refresco"), Decimal(6), Decimal(90), 0, productId(0)});
    addRecordedSale(backend, sale);
    recordSale(0, "1", utc(2026, 12, 11));

    QuantityTierStatsSection* section = show(new QuantityTierStatsSection(*container));
    ASSERT_TRUE(settleUntil([&] { return !section->products().empty(); }));
    const QDateTime now = clock.now().toUTC();
    // The range is the last 30 days, 30 * 86400 = 2592000 seconds, and runs one hour past now.
    EXPECT_EQ(callsOf("quantity_tier_stats"),
              (QList<Json>{Json{{"p_business", sstr(business())},
                                {"p_from", sstr(now.addSecs(-2592000).toString(Qt::ISODateWithMs))},
                                {"p_to", sstr(now.addSecs(3600).toString(Qt::ISODateWithMs))}}}));
    // value(0) gives an empty list when there is no card, so the size check fails instead of
    // reading out of range. Each tier then takes two texts after the first.
    const QStringList card = section->shownCards().value(0);
    ASSERT_EQ(card.size(), 5);
    EXPECT_TRUE(card[1].startsWith("Precio normal · "));
    EXPECT_TRUE(card[2].startsWith("1 u · "));
    EXPECT_EQ(card[3], "Desde 6 · " + Money::cup(90));
    EXPECT_TRUE(card[4].startsWith("6 u · " + Money::cup(540)));
    section->hide();
    section->show();
    settleAll();
    EXPECT_EQ(callsOf("quantity_tier_stats").size(), 1);

    backend.addFault("POST", rpcPath(QStringLiteral("quantity_tier_stats")),
                     Fault::answer(503, Json{{"message", "x"}}));
    QuantityTierStatsSection* failed = show(new QuantityTierStatsSection(*container));
    // Empty products would be true from the start, so the request is waited for first, then its
    // answer.
    ASSERT_TRUE(settleUntil([&] { return callsOf("quantity_tier_stats").size() == 2; }));
    settleAll();
    EXPECT_TRUE(failed->products().empty());
    // A section that failed asks for no height, so it leaves no gap where it stands.
    EXPECT_EQ(failed->sizeHint().height(), 0);
}

} // namespace
