/*
 * Puts the assistant screen in front of a test backend and compares the Spanish texts it draws,
 * section by section. A test first prepares server answers, stock, sales or the role, then calls
 * open(), which builds the screen and waits for its sections to load; changes made after that need
 * a refresh to be seen. Expectations are mostly ordered string lists from shownTexts(), with the
 * day report, the buttons and the bar chart checked beside them. Call counts show whether the
 * server was asked at all.
 */
#include "advice_fixture.h"

#include "app/notifications/text_share_sheet.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "features/advice/ui/assistant_screen.h"

#include <QPlainTextEdit>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

using Section = AssistantScreen::Section;

class AssistantScreenTest : public AdviceUiTest {
protected:
    // Null until open() has run, so open() must come before any expectation on the screen.
    AssistantScreen* screen = nullptr;

    void open() {
        followContainer(container.get());
        screen = show(new AssistantScreen(*container));
        // Sections load asynchronously, so this polls until the lists have some text and Today has
        // dropped its ellipsis placeholder. Receivables is not part of the wait: a test that reads
        // it with data polls for it separately. A failed ASSERT in this helper leaves open() but
        // does not stop the calling test.
        ASSERT_TRUE(settleUntil([&] {
            return !screen->shownTexts(Section::Restock).isEmpty() &&
                   !screen->shownTexts(Section::Slow).isEmpty() &&
                   !screen->shownTexts(Section::Patterns).isEmpty() &&
                   screen->shownTexts(Section::Today).value(0) != u("…");
        }));
    }

    // The three figures are passed as Json so that one row can carry a number, a decimal text or
    // null, and the tests can mix these forms.
    static Json restockRow(int i, Json stock, Json days, Json buy) {
        return Json{{"name", "Producto " + std::to_string(i)},
                    {"stock", std::move(stock)},
                    {"unit", "kg"},
                    {"days_left", std::move(days)},
                    {"suggested_qty", std::move(buy)}};
    }
};

TEST_F(AssistantScreenTest, EightRestockRowsAtMostAndAShoppingListOfThemAll) {
    Json rows = Json::array();
    // Nine rows, one more than the screen draws. Row 1 has no stock, row 2 has no estimate of days
    // and row 3 suggests buying 0, so each special wording appears once among ordinary rows with
    // 12 kg for 2.5 days.
    for (int i = 1; i <= 9; ++i)
        rows.push_back(restockRow(i, i == 1 ? Json(0) : Json("12.000"), i == 2 ? Json(nullptr) : Json(2.5),
                                  i == 3 ? Json(0) : Json(i)));
    answerWith("restock_suggestions", rows);
    open();
    const QStringList texts = screen->shownTexts(Section::Restock);
    EXPECT_EQ(texts.count(u("Agotado")), 1);
    EXPECT_TRUE(texts.contains(u("Quedan 12 kg (stock bajo)")));
    EXPECT_TRUE(texts.contains(u("Quedan 12 kg · alcanza 2,5 días")));
    EXPECT_TRUE(texts.contains(u("Producto 8")));
    EXPECT_FALSE(texts.contains(u("Producto 9")));
    // Nine rows less the eight drawn leave 1 for the closing line.
    EXPECT_EQ(texts.last(), u("… y 1 más"));
    // The third row buys nothing.
    EXPECT_EQ(texts.filter(u("Comprar ")).size(), 7);

    click(screen->shoppingListButton());
    TextShareSheet* sheet = nullptr;
    // The sheet opens after the click has returned, so the predicate both looks for it and stores
    // the pointer it finds.
    ASSERT_TRUE(settleUntil([&] { return (sheet = dialogContent<TextShareSheet>()) != nullptr; }));
    const QStringList list = sheet->preview()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(list.first(), u("Lista de compra · Bodega La Esquina"));
    // One heading plus eight products: nine rows less the third, whose quantity is 0. The list is
    // built from the whole answer, so product 9 is in it although the screen cut it off.
    EXPECT_EQ(list.size(), 9);
    EXPECT_EQ(list.last(), u("• Producto 9: 9 kg"));
    EXPECT_FALSE(list.join(QLatin1Char('\n')).contains(u("Producto 3")));
}

TEST_F(AssistantScreenTest, ExactlyEightRowsShowNoLineOfMore) {
    Json rows = Json::array();
    for (int i = 1; i <= 8; ++i)
        rows.push_back(restockRow(i, 1, 1, 1));
    answerWith("restock_suggestions", rows);
    open();
    // Joining the texts lets a single search cover each line; at exactly eight rows nothing is
    // left over to count.
    EXPECT_FALSE(screen->shownTexts(Section::Restock).join(QLatin1Char('|')).contains(u(" más")));
    EXPECT_TRUE(screen->receiveButton()->isVisible());
}

TEST_F(AssistantScreenTest, TodayTheMoneyOwedAndTheDayReport) {
    recordSale(0, "2", utc(2026, 12, 15, 6));
    addSale(std::nullopt, 3600s, Json("250"));
    runLow(0, 1, 5);
    open();
    // open() does not wait for this section, so the amount and the count are awaited here before
    // they are compared.
    ASSERT_TRUE(settleUntil([&] { return screen->shownTexts(Section::Receivables).size() == 2; }));
    EXPECT_EQ(screen->shownTexts(Section::Receivables), (QStringList{u("250 CUP"), u("1 venta sin cobrar")}));
    EXPECT_TRUE(screen->collectButton()->isVisible());
    const QStringList today = screen->shownTexts(Section::Today);
    EXPECT_EQ(today.value(1), u("2 ventas"));

    const QStringList report = screen->dayReport().split(QLatin1Char('\n'));
    // An ASSERT, because the lines below index the list and a shorter report would be read out of
    // bounds.
    ASSERT_EQ(report.size(), 4);
    EXPECT_EQ(report[0], u("Resumen de Bodega La Esquina · martes 15 de diciembre"));
    EXPECT_TRUE(report[1].startsWith(u("• Ventas de hoy: 2 (")));
    // The detergent and the cola run low.
    EXPECT_EQ(report[2], u("• Por reponer: 2 productos"));
    EXPECT_EQ(report[3], u("• Por cobrar: 250 CUP"));
}

TEST_F(AssistantScreenTest, NothingOwedNothingToRestockAndTheReportKeepsTwoLines) {
    // The starting data already leaves one product low, which is why the test above reports two
    // after lowering another. With 30 in stock here, the restock list is empty.
    serverProduct(6)["stock_quantity"] = 30;
    open();
    EXPECT_EQ(screen->shownTexts(Section::Restock),
              (QStringList{u("Todo bien surtido: nada se acaba pronto. ✓")}));
    EXPECT_EQ(screen->shownTexts(Section::Receivables), (QStringList{u("Nadie te debe nada. ✓")}));
    EXPECT_FALSE(screen->shoppingListButton()->isVisible());
    // One line break means two lines: the heading and the sales. The restock and owed lines are
    // dropped when they have nothing to say, while the sales line stays even at 0.
    EXPECT_EQ(screen->dayReport().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(screen->dayReport().endsWith(u("• Ventas de hoy: 0 (0 CUP)")));
}

TEST_F(AssistantScreenTest, TiedCapitalAndWhenTheShopSellsMost) {
    // The tied amounts come once as text and once as a number, and both must enter the total: 1200
    // + 300 = 1.500 CUP.
    answerWith("slow_movers",
               Json::array({Json{{"name", "Ron"}, {"stock", 4}, {"unit", "u"}, {"tied_cup", "1200"}},
                            Json{{"name", "Vino"}, {"stock", "2.5"}, {"unit", "L"}, {"tied_cup", 300}}}));
    // Hours are ranked by sales, so 18 with 30 comes before 9 with 10. Days 6 and 2 tie at 8
    // sales, and the expected winner is 6, Saturday, which is listed first.
    answerWith("sales_patterns", Json::array({Json{{"kind", "hour"}, {"bucket", 9}, {"sales_count", 10}},
                                              Json{{"kind", "hour"}, {"bucket", 18}, {"sales_count", 30}},
                                              Json{{"kind", "dow"}, {"bucket", 6}, {"sales_count", 8}},
                                              Json{{"kind", "dow"}, {"bucket", 9}, {"sales_count", 99}},
                                              Json{{"kind", "dow"}, {"bucket", 2}, {"sales_count", 8}}}));
    open();
    EXPECT_EQ(screen->shownTexts(Section::Slow),
              (QStringList{u("1.500 CUP de inventario inmovilizado (a costo): llevan 30 días sin venderse"),
                           u("Ron · 4 u"), u("1.200 CUP"), u("Vino · 2,5 L"), u("300 CUP"),
                           u("Idea: ofrécelos en promoción para recuperar el capital.")}));
    EXPECT_EQ(screen->shownTexts(Section::Patterns),
              (QStringList{u("Tus horas fuertes: 18:00 · 09:00"), u("Tu mejor día: sábado")}));
    // The day bucket 9 is no day: the scale is the real days' top.
    EXPECT_EQ(screen->bars()->view().top, 8);
    // Day 6 holds the top count of 8, so its bar reaches 56. If the 99 had set the scale, this bar
    // would be shorter.
    EXPECT_EQ(screen->bars()->view().barHeight(6), 56);
}

TEST_F(AssistantScreenTest, EachListFailsOnItsOwnAndTheRefreshAsksAgain) {
    refuse("restock_suggestions");
    refuse("slow_movers");
    // This list does answer, but three sales on a single day are too few for a pattern, so its
    // text differs from the two failure texts.
    answerWith("sales_patterns", Json::array({Json{{"kind", "dow"}, {"bucket", 1}, {"sales_count", 3}}}));
    open();
    EXPECT_EQ(screen->shownTexts(Section::Restock),
              (QStringList{u("Necesita conexión. Desliza hacia abajo para reintentar.")}));
    EXPECT_EQ(screen->shownTexts(Section::Slow),
              (QStringList{u("Aquí hace falta internet.\nConéctate y vuelve a intentar.")}));
    EXPECT_EQ(screen->shownTexts(Section::Patterns),
              (QStringList{u("Todavía no hay suficientes ventas para ver un patrón.")}));

    backend.clearFaults();
    QTest::keyClick(screen, Qt::Key_F5);
    ASSERT_TRUE(settleUntil([&] { return screen->shoppingListButton()->isVisible(); }));
    // One call from open() and one from F5. The refresh repeats the list that had succeeded as
    // well as the two that were refused.
    for (const char* procedure : {"restock_suggestions", "slow_movers", "sales_patterns"})
        EXPECT_EQ(calls(procedure), 2) << procedure;
}

TEST_F(AssistantScreenTest, ASellerSeesTheEmptyTextsAndNothingIsAsked) {
    // The role changes before open(), so the very first load already runs as a seller.
    becomeRole("seller");
    open();
    EXPECT_EQ(screen->shownTexts(Section::Restock),
              (QStringList{u("Todo bien surtido: nada se acaba pronto. ✓")}));
    EXPECT_EQ(screen->shownTexts(Section::Slow), (QStringList{u("Todo lo que tienes se está vendiendo. ✓")}));
    EXPECT_EQ(screen->shownTexts(Section::Patterns),
              (QStringList{u("Todavía no hay suficientes ventas para ver un patrón.")}));
    // Zero calls show that the empty texts above come from the role and not from an empty answer
    // of the server.
    for (const char* procedure : {"restock_suggestions", "slow_movers", "sales_patterns"})
        EXPECT_EQ(calls(procedure), 0) << procedure;
}

} // namespace
