/*
 * Runs the receivables screen against a simulated backend and a clock the tests move by hand,
 * checking both the widgets and the rows the server ends up with. Sales are seeded before open(),
 * which sizes the window, shows the screen and waits for the first load to finish. After a click
 * the work goes on in the event loop, so tests poll for the resulting bar, dialog or card before
 * they assert. Width picks the layout: cards below 760 pixels, a table from there on.
 */
#include "../customers_ui_fixture.h"

#include "app/theme/theme_font.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "features/parties/ui/party_picker.h"
#include "features/parties/ui/party_picker_sheet.h"
#include "features/parties/ui/receivables_screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// 24 × 60 × 60 seconds. Multiplied, it gives the age of a seeded sale: 15 * kDay is what the table
// shows as "hace 15 días".
constexpr std::chrono::seconds kDay{86400};

class ReceivablesScreenTest : public CustomersUiTest {
protected:
    // The default width gives the card layout. The window is resized first so that the screen is
    // built at its final width. Both the sales and the customers must have finished loading,
    // because a row carries its customer's name as well as the sale.
    ReceivablesScreen* open(int width = 420) {
        window->resize(width, 900);
        screen = show(new ReceivablesScreen(*container));
        settleUntil([&] {
            return screen->flow()->content() != ReceivablesFlow::Content::Loading &&
                   !container->read(customersProvider).isLoading();
        });
        return screen;
    }
    // Searches the cards as they stand now and gives nullptr when the sale has none. Call it again
    // after an action instead of holding the pointer, since collecting or assigning changes the
    // list.
    ReceivableCard* card(const QString& saleId) {
        for (ReceivableCard* each : screen->cards())
            if (each->row().sale.id == saleId)
                return each;
        return nullptr;
    }
    // Waits for the card to appear when shown is true and to go when it is false; the result says
    // whether that happened.
    bool cardComesTo(bool shown, const QString& saleId) {
        return settleUntil([&] { return (card(saleId) != nullptr) == shown; });
    }

    ReceivablesScreen* screen = nullptr;
};

TEST_F(ReceivablesScreenTest, CollectingShowsTheAmountWithAMomentToUndo) {
    const QString sale = addSale(addCustomer("Marta"), 2 * kDay, 1250);
    open();
    ASSERT_NE(card(sale), nullptr);
    EXPECT_EQ(screen->totalLine()->text(), QStringLiteral("1.250 CUP"));
    EXPECT_EQ(screen->countLine()->text(), QStringLiteral("1 venta por cobrar"));

    click(card(sale)->collectButton());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(barSays(QStringLiteral("Cobrado: 1.250 CUP")));
    ASSERT_NE(bar()->actionButton(), nullptr);
    EXPECT_EQ(bar()->actionButton()->text(), QStringLiteral("DESHACER"));
    EXPECT_TRUE(cardComesTo(false, sale));
    // The server already says paid while the undo is on offer, so undoing is a second change sent
    // to the server, not a held-back first one.
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "paid");

    click(bar()->actionButton());
    ASSERT_TRUE(barSays(QStringLiteral("Cobro deshecho. La venta vuelve a estar por cobrar.")));
    EXPECT_TRUE(cardComesTo(true, sale));
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "pending");
}

TEST_F(ReceivablesScreenTest, TheUndoOfferLastsFiveSeconds) {
    const QString sale = addSale(std::nullopt, kDay, 300);
    open();
    click(card(sale)->collectButton());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(barSays(QStringLiteral("Cobrado: 300 CUP")));
    // Checks both sides of the limit: at 4999 ms the bar is still up, and one more millisecond,
    // 5000 in all, takes it away.
    clock.advance(4999ms);
    EXPECT_NE(bar(), nullptr);
    clock.advance(1ms);
    EXPECT_EQ(bar(), nullptr);
}

TEST_F(ReceivablesScreenTest, AnsweringNoCollectsNothing) {
    const QString sale = addSale(std::nullopt, kDay, 300);
    open();
    click(card(sale)->collectButton());
    ASSERT_TRUE(answer("decline"));
    // There is no event to wait for when nothing should happen. A few turns of the event loop give
    // an unwanted call the chance to be sent before the count is read.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(calls("collect_sale"), 0);
    EXPECT_NE(card(sale), nullptr);
}

TEST_F(ReceivablesScreenTest, OfflineTheCollectionIsKeptAndTheCardLeavesAtOnce) {
    const QString sale = addSale(std::nullopt, kDay, 300);
    const QString other = addSale(std::nullopt, 2 * kDay, 100);
    open();
    // Added after open(), so the list loads normally and the collection alone gets the 502, which
    // the screen handles as being offline.
    backend.addFault("POST", rpcPath(QStringLiteral("collect_sale")),
                     Fault::answer(502, Json{{"message", "down"}}));
    click(card(sale)->collectButton());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(barSays(QStringLiteral("Guardado sin conexión: se registrará al volver internet")));
    EXPECT_TRUE(cardComesTo(false, sale));
    EXPECT_NE(card(other), nullptr);
    // The total drops at once too: 400 less the 300 kept for later leaves 100.
    EXPECT_EQ(screen->totalLine()->text(), QStringLiteral("100 CUP"));
}

TEST_F(ReceivablesScreenTest, AssigningPicksACustomerFromTheSheet) {
    addCustomer("Ana");
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(std::nullopt, kDay, 300);
    open();
    EXPECT_EQ(card(sale)->assignButton()->toolTip(), QStringLiteral("Asignar cliente"));
    // isVisibleTo(card) asks whether the line would show if the card did, so the answer does not
    // depend on the windows above it.
    EXPECT_FALSE(card(sale)->customerLine()->isVisibleTo(card(sale)));
    click(card(sale)->assignButton());
    PartyPickerSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] { return (sheet = dialogContent<PartyPickerSheet>()) != nullptr; }));
    ASSERT_TRUE(settleUntil([&] { return sheet->personRows().size() == 2; }));
    // The sale has no customer yet, so the sheet has no row for taking one away.
    EXPECT_EQ(sheet->noneRow(), nullptr);
    click(sheet->personRows()[1]);
    // Looks the card up on each poll and tests it for null first, as the list may be without it
    // while the change comes through.
    ASSERT_TRUE(settleUntil([&] { return card(sale) && card(sale)->row().customerName == "Marta"; }));
    EXPECT_EQ((*serverSaleById(sale))["customer_id"], sstr(marta));
    EXPECT_EQ(card(sale)->assignButton()->toolTip(), QStringLiteral("Cambiar cliente"));
    EXPECT_TRUE(card(sale)->customerLine()->isVisibleTo(card(sale)));
}

TEST_F(ReceivablesScreenTest, TheReminderGoesThroughTheShareStandIn) {
    const QString sale = addSale(addCustomer("Marta", "+53 5 234 5678"), 2 * kDay, 1250);
    open();
    click(card(sale)->remindButton());
    TextShareSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] { return (sheet = dialogContent<TextShareSheet>()) != nullptr; }));
    EXPECT_TRUE(sheet->preview()->toPlainText().startsWith(QStringLiteral(
        "Hola Marta, te escribo de Bodega La Esquina. Te recuerdo el pago pendiente de 1.250 CUP")));
    click(sheet->row(TextShareSheet::Choice::Link));
    ASSERT_EQ(shared->links.size(), 1);
    // FullyEncoded keeps the spaces as %20; the default form would decode them and the comparison
    // would fail. The number has lost its plus sign and spaces: "+53 5 234 5678" becomes
    // 5352345678.
    EXPECT_TRUE(shared->links[0]
                    .toString(QUrl::FullyEncoded)
                    .startsWith(QStringLiteral("https://wa.me/5352345678?text=Hola%20Marta")));

    click(card(sale)->remindButton());
    ASSERT_TRUE(runUntil([&] { return (sheet = dialogContent<TextShareSheet>()) != nullptr; }));
    click(sheet->row(TextShareSheet::Choice::Copy));
    ASSERT_EQ(shared->copied.size(), 1);
    // Compares with the flow's own reminder, so the copied text has to match it in full, not just
    // its opening words. The sale must still be in the list, as row() is dereferenced.
    EXPECT_EQ(shared->copied[0], screen->flow()->reminderFor(*screen->flow()->row(sale)));
    EXPECT_TRUE(barSays(QStringLiteral("Texto copiado. Pégalo en el chat o el correo.")));
}

TEST_F(ReceivablesScreenTest, FromSevenHundredSixtyPixelsTheSalesAreATable) {
    addSale(std::nullopt, 15 * kDay, 960);
    addSale(addCustomer("Marta"), kDay, 300, "  Cigarros ");
    // One pixel short of the table. Resizing the open window to 760 then shows that the layout
    // switches live, without a new screen.
    open(759);
    EXPECT_FALSE(screen->isWide());
    window->resize(760, 900);
    ASSERT_TRUE(settleUntil([&] { return screen->isWide() && screen->tableRows().size() == 2; }));
    // 960 + 300 = 1.260, over two sales.
    EXPECT_EQ(screen->header()->subtitle(), QStringLiteral("Te deben 1.260 CUP · 2 ventas"));
    const QList<VrTableRow*> rows = screen->tableRows();
    EXPECT_EQ(rows[0]->accessibleNodeLabel(), QStringLiteral("Venta N.º 1"));
    EXPECT_EQ(static_cast<TextBlock*>(rows[0]->cell(0))->text(), QStringLiteral("Sin cliente"));
    EXPECT_NE(rows[0]->cell(3)->findChild<VrBadge*>(), nullptr);
    EXPECT_EQ(rows[0]->cell(3)->findChild<VrBadge*>()->label(), QStringLiteral("hace 15 días"));
    EXPECT_EQ(static_cast<TextBlock*>(rows[1]->cell(0))->text(), QStringLiteral("Marta"));
    // The detail is trimmed before the sale number is joined to it: "  Cigarros " gives "Cigarros
    // · N.º 2".
    EXPECT_EQ(static_cast<TextBlock*>(rows[1]->cell(1))->text(), QStringLiteral("Cigarros · N.º 2"));
    // A sale one day old gets no badge in the age column, while the one of 15 days does.
    EXPECT_EQ(rows[1]->cell(3)->findChild<VrBadge*>(), nullptr);
}

TEST_F(ReceivablesScreenTest, TheTableCutsLongTextWithAnEllipsisAndShowsTheWholeAge) {
    addSale(std::nullopt, 40 * kDay, 960,
            "Arroz, frijoles, aceite, azúcar, café y jabón del mes entero para toda la familia");
    addSale(std::nullopt, 400 * kDay, 300);
    open(760);
    ASSERT_TRUE(settleUntil([&] { return screen->isWide() && screen->tableRows().size() == 2; }));
    const QList<VrTableRow*> rows = screen->tableRows();
    // The oldest sale comes first, so the 400-day one is row 0 and the long text, 40 days old, is
    // row 1.
    auto* detail = qobject_cast<TextBlock*>(rows[1]->cell(1));
    ASSERT_NE(detail, nullptr);
    // The table gives its columns their widths once its layout has run: wait for it, not for a clock.
    QStringList shown;
    // Keeps the last lines measured in shown, so a failure prints what the cell really held.
    EXPECT_TRUE(settleUntil([&] {
        shown = detail->linesFor(detail->width());
        return shown.size() == 1 && shown[0].endsWith(QStringLiteral("…"));
    })) << shown.join(QLatin1Char('|')).toStdString();
    for (VrTableRow* row : rows) {
        VrBadge* age = row->cell(3)->findChild<VrBadge*>();
        ASSERT_NE(age, nullptr);
        EXPECT_EQ(age->shownLabel(), age->label());
    }
}

TEST_F(ReceivablesScreenTest, WithLargerTextTheTableStillShowsWholeAmountsAndAges) {
    // The scale outlives the screen, so the destructor puts it back even when an ASSERT leaves the
    // test early; otherwise later tests would run with larger text.
    struct LargerText {
        LargerText() { setTextScale(1.3); }
        ~LargerText() { setTextScale(1.0); }
    } larger;
    addSale(std::nullopt, 40 * kDay, 2400);
    addSale(std::nullopt, 2 * kDay, 1234567);
    open(1024);
    ASSERT_TRUE(settleUntil([&] { return screen->isWide() && screen->tableRows().size() == 2; }));
    for (VrTableRow* row : screen->tableRows()) {
        auto* amount = qobject_cast<TextBlock*>(row->cell(4));
        ASSERT_NE(amount, nullptr);
        // One line equal to the full text means the amount was neither wrapped nor cut.
        EXPECT_EQ(amount->linesFor(amount->width()), QStringList{amount->text()});
    }
    VrBadge* age = screen->tableRows()[0]->cell(3)->findChild<VrBadge*>();
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->shownLabel(), QStringLiteral("hace 40 días"));
}

TEST_F(ReceivablesScreenTest, EveryCardOfAManyPagedListIsReachedByScrolling) {
    // Ages run from 5000 down to 4871 seconds, so no two sales tie in the order. The total counts
    // all of them, 130 × 10 = 1.300, though just the first batch of cards has been built.
    for (int i = 0; i < 130; ++i)
        addSale(std::nullopt, std::chrono::seconds(5000 - i), 10);
    open();
    EXPECT_EQ(screen->totalLine()->text(), QStringLiteral("1.300 CUP"));
    EXPECT_EQ(screen->cards().size(), ReceivablesScreen::kRowBatch);
    QScrollArea* scroll = nullptr;
    // Climbs from a card through its parents to the scroll area that holds it.
    for (QWidget* up = screen->cards().front(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(scroll, nullptr);
    // Events run first so that the new cards are laid out and the maximum grows; jumping to it
    // then brings in the next batch. Five rounds is the cap, so a list that stops growing fails
    // instead of looping.
    for (int i = 0; i < 5 && screen->cards().size() < 130; ++i) {
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    EXPECT_EQ(screen->cards().size(), 130);
}

TEST_F(ReceivablesScreenTest, AnUnreadableListSaysSoInBothLayouts) {
    backend.addFault("GET", "/rest/v1/sales", Fault::answer(503, Json{{"message", "down"}}));
    open();
    EXPECT_TRUE(screen->narrowError()->isVisibleTo(screen));
    EXPECT_FALSE(screen->totalCard()->isVisibleTo(screen));
    // The same screen is widened after the failed load, so the error has to carry over to the
    // table layout.
    window->resize(1000, 800);
    ASSERT_TRUE(settleUntil([&] { return screen->isWide(); }));
    EXPECT_TRUE(screen->wideError()->isVisibleTo(screen));
    EXPECT_EQ(screen->wideError()->message(),
              QStringLiteral("Sin internet por ahora.\nToca actualizar y lo intentamos de nuevo."));
}

} // namespace
