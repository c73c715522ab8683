/*
 * Exercises the screen that proposes higher prices for products whose replacement cost has risen.
 * riskOn() puts products at risk on the server, open() loads the list, and the tests then tick
 * rows, edit prices through the dialog and press the apply button. They follow the choice from the
 * row to the button's label and on to the request that is sent. Refused calls, the seller role and
 * keyboard use are covered too.
 */
#include "advice_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "features/advice/ui/price_protection_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class PriceProtectionScreenTest : public AdviceUiTest {
protected:
    PriceProtectionScreen* screen = nullptr;

    void open() {
        followContainer(container.get());
        screen = show(new PriceProtectionScreen(*container));
        // The loader goes away for a list, an empty page and an error alike, so each test must
        // still check which of them it got.
        ASSERT_TRUE(settleUntil([&] { return !screen->loader()->isVisibleTo(screen); }));
    }
    // Opens the price dialog of row `index`, types `text` (when given) and closes it with `button`.
    void editPrice(int index, std::optional<QString> text, const char* button) {
        // The index is not checked, so the row must already be on the screen.
        click(screen->rows()[index].priceBox);
        QLineEdit* field = nullptr;
        ASSERT_TRUE(settleUntil([&] { return (field = dialogContent<QLineEdit>()) != nullptr; }));
        // Selecting the text first makes the typed keys replace the prefilled price instead of
        // adding to it. Without a text the prefill stays as the dialog set it.
        if (text) {
            field->selectAll();
            QTest::keyClicks(field, *text);
        }
        QPushButton* pressed = nullptr;
        // Buttons are found by object name, such as "cancel" or "done", across the open dialogs;
        // the last match is the one pressed.
        for (SoftDialog* dialog : dialogs())
            if (auto* found = dialog->findChild<QPushButton*>(QLatin1String(button)))
                pressed = found;
        ASSERT_NE(pressed, nullptr);
        pressed->click();
        // Waits for the dialog to close, so that a following call cannot pick up the old field.
        ASSERT_TRUE(settleUntil([&] { return dialogs().isEmpty(); }));
    }
};

TEST_F(PriceProtectionScreenTest, TheListProposesThePricesThatKeepTheFormerMargin) {
    riskOn(0, "180");
    riskOn(3, "300");
    open();
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_FALSE(screen->emptyState()->isVisible());
    ASSERT_EQ(screen->rows().size(), 2);
    EXPECT_TRUE(screen->summary()->text().contains(u("Reponer estos 2 productos cuesta más")));
    EXPECT_EQ(screen->rateLine()->text(), u("Variación del dólar: 12.5 %"));
    const PriceProtectionScreen::RowView& cola = screen->rows()[0];
    EXPECT_EQ(cola.title->text(), qstr(serverProduct(0)["name"].get<std::string>()));
    EXPECT_EQ(cola.prices->text(), u("Hoy 180 CUP · repones a 180 CUP"));
    // Price and replacement cost are both 180, so the margin today is 0. The former margin of 28.5
    // %, the 0.715 in the sum below, is drawn as 29 %.
    EXPECT_EQ(cola.margins->text(), u("Ganas 0 % (antes 29 %)"));
    // 180 / 0.715 = 251.7…, up to whole pesos.
    EXPECT_EQ(cola.price->text(), u("252 CUP"));
    EXPECT_EQ(cola.mark->text(), u("tocar para editar"));
    EXPECT_TRUE(cola.tick->isChecked());
    // The label counts the ticked rows, and both start out ticked.
    EXPECT_EQ(screen->applyButton()->spec().label, u("Subir 2 precios"));
    EXPECT_TRUE(screen->applyButton()->isEnabled());
    EXPECT_GE(screen->applyButton()->height(), 52);
}

TEST_F(PriceProtectionScreenTest, TicksAndEditsDecideWhatTheButtonRaises) {
    riskOn(0, "180");
    riskOn(3, "300");
    open();
    // A tap on the card flips its tick; the tick box too.
    click(screen->rows()[0].card);
    ASSERT_TRUE(settleUntil([&] { return !screen->rows()[0].tick->isChecked(); }));
    EXPECT_EQ(screen->applyButton()->spec().label, u("Subir 1 precio"));
    screen->rows()[1].tick->click();
    ASSERT_TRUE(settleUntil([&] { return screen->applyButton()->spec().label == u("Subir 0 precios"); }));
    // With no row ticked there is nothing to send, so the button is disabled rather than left to
    // apply an empty list.
    EXPECT_FALSE(screen->applyButton()->isEnabled());
    // Ticks the second row again. The first stays unticked, so the button will raise just this
    // one.
    screen->rows()[1].tick->click();

    // Cancelled, zero and words change nothing; a price with decimals keeps them.
    editPrice(1, u("999"), "cancel");
    editPrice(1, u("0"), "done");
    editPrice(1, u("barato"), "done");
    // Still the proposed price, which fits the same margin as the first row: 300 / 0.715 = 419.6,
    // up to 420.
    EXPECT_EQ(screen->rows()[1].price->text(), u("420 CUP"));
    EXPECT_EQ(screen->rows()[1].mark->text(), u("tocar para editar"));
    // A decimal comma is accepted, and the price is not rounded up to whole pesos as a proposal
    // is.
    editPrice(1, u("450,75"), "done");
    EXPECT_EQ(screen->rows()[1].mark->text(), u("editado"));
    // Opened again, its prefill reads back as the same price when left as it is.
    editPrice(1, std::nullopt, "done");
    // Compares the stored number and not the drawn text, so a prefill that lost its decimals would
    // show up here.
    EXPECT_EQ(screen->flow()->price(screen->flow()->shown()[1]), Decimal::parse("450.75"));

    click(screen->applyButton());
    // The streamed values are printed if the wait fails, to tell a call that was never made from
    // one still running or another message in the bar.
    ASSERT_TRUE(barSays(u("1 precio actualizado")))
        << calls("apply_price_updates") << " applying " << screen->flow()->isApplying() << " bar "
        << (bar() ? bar()->text().toStdString() : std::string("none"));
    // The request holds the ticked product alone, with the edited price as a decimal text with a
    // point.
    EXPECT_EQ(callsOf("apply_price_updates").front()["p_items"],
              Json::array({Json{{"product_id", sstr(productId(3))}, {"price_cup", "450.75"}}}));
    // The list is read again: the product whose price rose leaves it, the other comes back ticked.
    ASSERT_TRUE(settleUntil([&] { return screen->rows().size() == 1; }));
    EXPECT_TRUE(screen->rows()[0].tick->isChecked());
    EXPECT_TRUE(screen->applyButton()->isEnabled());
}

TEST_F(PriceProtectionScreenTest, AFailedChangeSaysWhyAndKeepsEverything) {
    riskOn(0, "180");
    open();
    EXPECT_TRUE(screen->summary()->text().contains(u("Reponer estos 1 producto cuesta más")));
    editPrice(0, u("300"), "done");
    // Refused after open(), so the list loads normally and it is the update that fails.
    refuse("apply_price_updates");
    click(screen->applyButton());
    ASSERT_TRUE(settleUntil([&] { return bar() != nullptr; }));
    EXPECT_FALSE(bar()->text().isEmpty());
    // The edit and the tick survive the failure, so the user can press the button again without
    // retyping.
    EXPECT_EQ(screen->rows()[0].mark->text(), u("editado"));
    EXPECT_EQ(screen->applyButton()->spec().label, u("Subir 1 precio"));
    EXPECT_TRUE(screen->applyButton()->isEnabled());
    // The price on the server is still 180.
    EXPECT_EQ(serverProduct(0)["price_cup"], Json(180));
}

TEST_F(PriceProtectionScreenTest, NothingAtRiskAndASellerSeeTheCalmPage) {
    open();
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->message(),
              u("Tus precios siguen cubriendo lo que cuesta reponer.\nSi el dólar "
                "sube, aquí te avisaré qué precios ajustar."));
    EXPECT_FALSE(screen->applyButton()->isVisible());

    // Now there is a risk to show, but the role may not see it. Invalidating the provider makes
    // the screen's data be worked out again under the new role.
    riskOn(0, "180");
    becomeRole("seller");
    container->invalidate(priceRiskProvider);
    ASSERT_TRUE(settleUntil([&] { return screen->emptyState()->isVisible(); }));
    // The one call is from open(), before the role changed; the seller adds none.
    EXPECT_EQ(calls("price_risk"), 1);
}

TEST_F(PriceProtectionScreenTest, WithoutTheServerItSaysSoAndF5TriesAgain) {
    riskOn(0, "180");
    refuse("price_risk");
    open();
    // A refused call must not look like the calm page, which would tell the user that the prices
    // are fine.
    EXPECT_TRUE(screen->errorState()->isVisible());
    EXPECT_EQ(screen->errorState()->message(),
              u("Esta pantalla necesita internet.\nConéctate y desliza hacia abajo para reintentar."));
    EXPECT_FALSE(screen->intro()->isVisible());
    backend.clearFaults();
    QTest::keyClick(screen, Qt::Key_F5);
    ASSERT_TRUE(settleUntil([&] { return screen->rows().size() == 1; }));
    EXPECT_FALSE(screen->errorState()->isVisible());
}

} // namespace

namespace {

TEST_F(PriceProtectionScreenTest, TheKeysTickEditAndRaise) {
    riskOn(0, "180");
    riskOn(3, "300");
    open();
    QCheckBox* first = screen->rows()[0].tick;
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Space);
    ASSERT_TRUE(settleUntil([&] { return screen->applyButton()->spec().label == u("Subir 1 precio"); }));
    // Down the cards as drawn: the tick, then its price, then the next tick.
    const auto nextStop = [](QWidget* from) {
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    QWidget* price = nextStop(first);
    ASSERT_EQ(price, screen->rows()[0].priceBox);
    EXPECT_EQ(nextStop(price), screen->rows()[1].tick);
    EXPECT_FALSE(price->accessibleName().isEmpty());
    QTest::keyClick(price, Qt::Key_Return);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (field = dialogContent<QLineEdit>()) != nullptr; }));
    // The prefill is the bare number, without the CUP shown on the card, so it can be edited
    // directly.
    EXPECT_EQ(field->text(), u("252"));
    EXPECT_EQ(field->accessibleName(), u("Precio nuevo (CUP)"));
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([&] { return dialogs().isEmpty(); }));
    // Escape acts as cancel: the row is not marked as edited.
    EXPECT_EQ(screen->rows()[0].mark->text(), u("tocar para editar"));
}

} // namespace
