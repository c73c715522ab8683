/*
 * Checks the daily brief: the coloured light, the headline, the estimated profit, the action cards
 * and the text that is shared. Tests shape the server's sales, stock and risks, then open() shows
 * the screen and waits for its loader to go, whether a brief or the "none" page follows. The last
 * test reaches the same screen through the first tab of the figures screen instead.
 */
#include "advice_fixture.h"

#include "app/notifications/text_share_sheet.h"
#include "app/ui/empty_state.h"
#include "app/ui/help_note.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "features/advice/ui/my_day_screen.h"
#include "features/statistics/ui/my_numbers_screen.h"

#include <QPlainTextEdit>
#include <QTabBar>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class MyDayScreenTest : public AdviceUiTest {
protected:
    MyDayScreen* screen = nullptr;

    void open() {
        followContainer(container.get());
        screen = show(new MyDayScreen(*container));
        // isVisibleTo(screen) asks whether the loader itself is hidden, whatever the state of the
        // window around it.
        ASSERT_TRUE(settleUntil([&] { return !screen->loader()->isVisibleTo(screen); }));
    }
    // Returns the titles in card order, so a test can compare wording and priority at once. Each
    // card must own a TextBlock named "title", since the result of findChild is used without a
    // null check.
    QStringList actionTexts() const {
        QStringList texts;
        for (KeyCard* card : screen->actionCards())
            texts << card->findChild<TextBlock*>(QStringLiteral("title"))->text();
        return texts;
    }
};

TEST_F(MyDayScreenTest, TheBriefShowsTheLightTheProfitAndWhatToDo) {
    // Two units at 180 CUP plus one sale of 150 CUP give the 510 CUP of the headline. The second
    // sale is on credit, which is where the 150 CUP owed in the shared text comes from.
    recordSale(0, "2", utc(2026, 12, 15, 6));
    recordSale(1, "1", utc(2026, 12, 15, 7), true);
    riskOn(2, "300");
    serverProduct(3)["stock_quantity"] = 0;
    open();
    ASSERT_TRUE(screen->content()->isVisible());
    EXPECT_EQ(screen->lightDot()->light(), Light::Yellow);
    EXPECT_EQ(screen->lightLabel()->text(), u("Atención"));
    EXPECT_EQ(screen->headline()->text(), u("Hoy llevas 510 CUP en 2 ventas."));
    // The products cost two thirds of their price.
    EXPECT_EQ(screen->profit()->text(), u("170 CUP"));
    EXPECT_TRUE(screen->profitNote()->isVisible());
    EXPECT_TRUE(screen->owedNote()->isVisible());
    // The order matters: prices to raise first, then what has run out, then what is low. Money
    // owed has its own note and makes no card.
    EXPECT_EQ(
        actionTexts(),
        (QStringList{u("Sube el precio de 1 producto: el dólar subió y ya no ganas lo de antes"),
                     u("1 producto agotado: repón para no perder ventas"), u("1 producto con poco stock")}));
    EXPECT_FALSE(screen->calmCard()->isVisible());
    EXPECT_FALSE(screen->wasteLine()->isVisible());

    click(screen->shareButton());
    TextShareSheet* sheet = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (sheet = dialogContent<TextShareSheet>()) != nullptr; }));
    // The shared text adds up what the cards keep apart: 1 product out of stock and 1 low make 2
    // to restock.
    EXPECT_EQ(sheet->preview()->toPlainText(), u("Tu día en Bodega La Esquina · martes 15 de diciembre\n"
                                                 "Hoy llevas 510 CUP en 2 ventas.\n"
                                                 "• Ganancia estimada: 170 CUP\n"
                                                 "• Precios por subir: 1\n"
                                                 "• Por reponer: 2\n"
                                                 "• Por cobrar: 150 CUP"));
}

TEST_F(MyDayScreenTest, AQuietDayIsGreenAndTheTeamAlertsShowApart) {
    // Refills the product that starts out low; otherwise it would add an action card and the day
    // would not be calm.
    serverProduct(6)["stock_quantity"] = 30;
    addRiskAlert(backend, business(), "discounts", "warn", u("Luis"), u("Descuentos"), u("Muchos"));
    open();
    EXPECT_EQ(screen->lightDot()->light(), Light::Green);
    EXPECT_EQ(screen->lightLabel()->text(), u("Todo en orden"));
    EXPECT_EQ(screen->headline()->text(), u("Todavía no hay ventas hoy."));
    EXPECT_FALSE(screen->profitNote()->isVisible());
    EXPECT_TRUE(screen->actionCards().isEmpty());
    EXPECT_TRUE(screen->calmCard()->isVisible());
    // The alerts card can appear later than the brief, so it gets its own wait.
    ASSERT_TRUE(settleUntil([&] { return screen->alertsCard()->isVisible(); }));
    EXPECT_FALSE(screen->salaryCard()->isVisible());
}

TEST_F(MyDayScreenTest, NoBriefForASellerAndForAnAnswerThatDoesNotRead) {
    // The count is sent as text and the other fields are absent. Such an answer must lead to the
    // "none" page, not to a half-filled brief.
    answerWith("daily_brief", Json{{"out_of_stock", "2"}});
    open();
    EXPECT_TRUE(screen->noneState()->isVisible());
    EXPECT_FALSE(screen->content()->isVisible());
    EXPECT_EQ(screen->noneState()->message(),
              u("Este resumen necesita internet y solo lo ve el dueño o administrador."));

    // Pulled again once the server answers well: the brief.
    backend.clearFaults();
    QTest::keyClick(screen, Qt::Key_F5);
    ASSERT_TRUE(settleUntil([&] { return screen->content()->isVisible(); }));

    becomeRole("seller");
    ASSERT_TRUE(settleUntil([&] { return screen->noneState()->isVisible(); }));
    // The unreadable answer and the F5 make two calls. Becoming a seller with the screen open
    // swaps the page without a third.
    EXPECT_EQ(calls("daily_brief"), 2);
}

TEST_F(MyDayScreenTest, TheHoyTabOfTheFiguresIsTheBrief) {
    followContainer(container.get());
    auto* numbers = show(new MyNumbersScreen(*container, QStringLiteral("hoy")));
    ASSERT_TRUE(settleUntil([&] { return numbers->showsTabs(); }));
    EXPECT_EQ(numbers->tabs()->currentIndex(), 0);
    // qobject_cast gives null for a view of another type, so this checks which screen the tab
    // really holds.
    EXPECT_NE(qobject_cast<MyDayScreen*>(numbers->currentView()), nullptr);
}

} // namespace
