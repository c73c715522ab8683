/*
 * Drives the stock count screen through its widgets and checks what it shows against the stored
 * draft and the test server. Counts are typed in a dialog opened from a product's row, then
 * reviewed in a second dialog that either applies them or goes back to counting. Applied counts
 * appear in the history tab, which is read from the server. The last test needs no screen and
 * checks the history's text functions alone.
 */
#include "../stock_count_fixture.h"

#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/search_field.h"
#include "app/ui/segmented_choice.h"
#include "features/inventory/ui/stock_count_history_tab.h"
#include "features/inventory/ui/stock_count_screen.h"
#include "features/inventory/ui/stock_count_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

using namespace verallo;
using namespace verallo::test;

namespace {

// Adds to the shared fixture the steps these tests repeat: opening the screen with its list ready,
// finding a product's row and typing a count.
class StockCountScreenTest : public StockCountUiTest {
protected:
    StockCountScreen* open() {
        // The fixture's own flow is let go before the screen is built. A test that wants to look
        // at the flow afterwards has to call reopen() first.
        flow.reset();
        StockCountScreen* screen = show(new StockCountScreen(*container));
        // Being loaded is not enough: the tests click rows straight away, so at least one must
        // exist.
        EXPECT_TRUE(settleUntil(
            [&] { return screen->countTab()->isLoaded() && !screen->countTab()->rows().isEmpty(); }));
        return screen;
    }
    KeyCard* rowOf(StockCountScreen* screen, int index) {
        // Rows are named after the product's id. The result is null when no such row has been
        // made, which can happen in a long list, since its rows are made gradually.
        return screen->findChild<KeyCard*>(QStringLiteral("count:") + productId(index));
    }
    // Types `typed` into the open count dialog and presses Enter.
    void typeCount(const QString& typed) {
        QLineEdit* field = nullptr;
        ASSERT_TRUE(settleUntil([&] {
            const QList<SoftDialog*> open = dialogs();
            // The last dialog is taken as the open one, and the field is looked for again on each
            // pass because the dialog may not be there yet.
            field = open.isEmpty() ? nullptr : open.back()->findChild<QLineEdit*>(QStringLiteral("counted"));
            return field != nullptr;
        }));
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        // Waits for the dialog to go so that the next click meets the screen itself. The outcome
        // is not checked, so a dialog that stays open does not fail the test here.
        settleUntil([&] { return dialogs().isEmpty(); });
    }
};

TEST_F(StockCountScreenTest, CountingReviewingAndApplyingShowWhatChanged) {
    StockCountScreen* screen = open();
    StockCountTab* tab = screen->countTab();
    EXPECT_EQ(tab->progressText()->text(), QStringLiteral("0 de 7"));
    EXPECT_EQ(tab->subtitleOf(productId(kCola)), QStringLiteral("Sin contar"));

    click(rowOf(screen, kCola));
    typeCount(QStringLiteral("2,5"));
    // This product is counted in whole units, so 2,5 is answered with a message instead of being
    // taken as a count.
    EXPECT_TRUE(barSays(stock_count_text::kWholeUnits));
    // A later message waits behind the one being shown, so this one is closed by hand.
    MessageBarManager::forContext(window.get())->closeCurrent();
    click(rowOf(screen, kCola));
    typeCount(QStringLiteral("40"));
    ASSERT_TRUE(settleUntil([&] { return tab->progressText()->text() == QStringLiteral("1 de 7"); }));
    EXPECT_EQ(tab->subtitleOf(productId(kCola)), QStringLiteral("Contado: 40 unidades"));
    // The label exists on the row once it has a count. The dialog's input has the same object name
    // but is a QLineEdit, so the type in the search tells them apart.
    EXPECT_NE(rowOf(screen, kCola)->findChild<QLabel*>(QStringLiteral("counted")), nullptr);

    // With the switch on, a counted row compares its count with the expected stock, 40 against 48,
    // while an uncounted row only adds the expected amount.
    tab->expectedSwitch()->setChecked(true);
    EXPECT_EQ(tab->subtitleOf(productId(kCola)),
              QStringLiteral("Contado: 40 unidades · esperado 48 · hay diferencia"));
    EXPECT_EQ(tab->subtitleOf(productId(kWater)), QStringLiteral("Sin contar · esperado 30 unidades"));

    // The search folds accents and case and also looks in the SKU.
    tab->searchField()->setText(QStringLiteral("AGUA"));
    EXPECT_EQ(tab->rows().size(), 1);
    tab->searchField()->setText(QStringLiteral("750100000003"));
    EXPECT_EQ(tab->rows().size(), 1);
    tab->searchField()->setText(QStringLiteral("nada así"));
    EXPECT_TRUE(tab->rows().isEmpty());
    // Empties the search so that the list is whole again after the query that matched nothing.
    tab->searchField()->clear();

    click(tab->reviewButton());
    ASSERT_TRUE(settleUntil([&] { return dialogs().size() == 1; }));
    QLabel* summary = dialogs().back()->findChild<QLabel*>(QStringLiteral("reviewSummary"));
    ASSERT_NE(summary, nullptr);
    // One product was counted, and its 40 differs from the expected 48, so none is without a
    // difference.
    EXPECT_EQ(summary->text(), QStringLiteral("1 productos contados · 0 sin diferencia"));
    KeyButton* apply = dialogs().back()->findChild<KeyButton*>(QStringLiteral("applyCount"));
    ASSERT_NE(apply, nullptr);
    click(apply);
    EXPECT_TRUE(barSays(QStringLiteral("✓  Conteo aplicado: 1 productos ajustados")))
        << (bar() ? bar()->text().toStdString() : std::string("no bar"));
    // Applying sets the stock to the counted amount; it does not add the 40 to the 48.
    EXPECT_EQ(serverStock(kCola), Decimal(40));
    // Once applied, the count starts afresh with nothing counted.
    ASSERT_TRUE(settleUntil([&] { return tab->progressText()->text() == QStringLiteral("0 de 7"); }));

    screen->selectTab(1);
    ASSERT_TRUE(settleUntil([&] { return screen->historyTab()->rows().size() == 1; }));
    screen->historyTab()->toggle(0);
    EXPECT_TRUE(screen->historyTab()->isOpen(0));
}

// A shop with many products: the rows are made as the list is scrolled or tabbed towards its end, and a
// new search starts again from the first ones.
TEST_F(StockCountScreenTest, ManyProductsAreListedAsTheListIsReached) {
    Json& products = backend.table(QStringLiteral("products"));
    // A copy rather than a reference, because push_back() below can move the elements of the array
    // it comes from.
    const Json model = products.at(0);
    for (int i = 0; i < 100; ++i) {
        Json row = model;
        // Each row needs an id of its own to be a separate product, and the SKU is cleared so that
        // the copies do not share the model's.
        row["id"] = sstr(QUuid::createUuid().toString(QUuid::WithoutBraces));
        row["name"] = sstr(QStringLiteral("Surtido n.º %1").arg(i + 1));
        row["sku"] = nullptr;
        products.push_back(row);
    }
    // The new rows exist only on the test server until this refresh brings them into the local
    // database. The screen is opened after all 107 are there, the 7 of the fixture plus these 100.
    await(refreshProducts(*db, *client, business()));
    productsWhen([](const QList<Product>& all) { return all.size() == 107; });
    StockCountScreen* screen = open();
    StockCountTab* tab = screen->countTab();
    settleLayouts();
    ASSERT_GE(tab->matchingCount(), 100);
    // rows() holds the rows made so far and matchingCount() the products that fit the search, so
    // the first must start out smaller than the second.
    const qsizetype first = tab->rows().size();
    EXPECT_GE(first, 20) << "enough to fill the window";
    EXPECT_LT(first, tab->matchingCount());

    QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settleLayouts();
    EXPECT_GT(tab->rows().size(), first) << "scrolling to the end shows the next rows";

    // By keyboard alone: Tab from the last row shown reaches the next product.
    bar->setValue(0);
    tab->searchField()->setText(QStringLiteral("surtido"));
    settleLayouts();
    EXPECT_EQ(tab->matchingCount(), 100);
    ASSERT_EQ(tab->rows().size(), first) << "a new search starts from the first rows";
    tab->rows().front()->setFocus(Qt::TabFocusReason);
    // A row may take several presses, so up to 400 are allowed for 100 products. The limit also
    // ends the loop if Tab stops bringing new rows.
    for (int press = 0; press < 400 && tab->rows().size() < 100; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Lets newly made rows be laid out before the next press, so that Tab can move on to them.
        settleLayouts();
    }
    EXPECT_EQ(tab->rows().size(), 100) << "every product is reached by Tab";
}

TEST_F(StockCountScreenTest, ASellerIsToldTheCountIsForTheAdministrator) {
    becomeRole("seller");
    // open() would not do here, since it expects a loaded list with rows and a seller gets a
    // message in place of the tabs.
    StockCountScreen* screen = show(new StockCountScreen(*container));
    ASSERT_TRUE(settleUntil([&] { return screen->sellerState()->isVisible(); }));
    EXPECT_EQ(screen->sellerState()->message(),
              QStringLiteral("Solo el administrador puede hacer un conteo físico."));
    EXPECT_FALSE(screen->tabs()->isVisible());
}

// "Seguir contando" keeps the count and the note typed; the history without connection says so.
TEST_F(StockCountScreenTest, KeepingCountingSavesTheNoteAndTheHistoryNeedsTheConnection) {
    StockCountScreen* screen = open();
    click(rowOf(screen, kWater));
    // Zero is a real count, different from not having counted: progress moves to 1 de 7.
    typeCount(QStringLiteral("0"));
    ASSERT_TRUE(
        settleUntil([&] { return screen->countTab()->progressText()->text() == QStringLiteral("1 de 7"); }));
    click(screen->countTab()->reviewButton());
    QLineEdit* note = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        note =
            dialogs().isEmpty() ? nullptr : dialogs().back()->findChild<QLineEdit*>(QStringLiteral("note"));
        return note != nullptr;
    }));
    QTest::keyClicks(note, QStringLiteral("  Estante 2 "));
    ASSERT_TRUE(answer("cancel"));
    // Saving the note finishes later, so the stored text is awaited before the flow is opened
    // again.
    ASSERT_TRUE(settleUntil([&] { return stored().contains(QStringLiteral("Estante 2")); }));
    EXPECT_EQ(calls("apply_stock_count"), 0);
    reopen();
    // The spaces typed around the note are gone: "  Estante 2 " comes back as "Estante 2".
    EXPECT_EQ(flow->draft()->note, QStringLiteral("Estante 2"));
    EXPECT_EQ(flow->countText(productId(kWater)), QStringLiteral("0"));

    // A 502 answer stands in for the lost connection, and the history must describe it as one
    // rather than show the server's text.
    backend.addFault("POST", rpcPath(QStringLiteral("stock_count_history")),
                     Fault::answer(502, Json{{"message", "bad gateway"}}));
    screen->selectTab(1);
    ASSERT_TRUE(settleUntil([&] { return screen->historyTab()->errorState()->isVisible(); }));
    EXPECT_EQ(screen->historyTab()->errorState()->message(),
              QStringLiteral("Para ver los conteos anteriores hace falta conexión a internet."));
    // Shown again, the history is read again.
    backend.clearFaults();
    screen->selectTab(0);
    screen->selectTab(1);
    // The count was kept but never applied, so a successful read finds no entries and the empty
    // state appears.
    ASSERT_TRUE(settleUntil([&] { return screen->historyTab()->emptyState()->isVisible(); }));
}

TEST(StockCountHistoryTextTest, LinesAndSubtitles) {
    // The values are name, expected, counted and difference. Decimals are written with a comma,
    // and a surplus carries a plus sign, as the second case shows.
    EXPECT_EQ(stockCountHistoryLine({QStringLiteral("Arroz"), Decimal::parse("3"), Decimal::parse("2.5"),
                                     Decimal::parse("-0.5")}),
              QStringLiteral("Arroz: esperado 3, contado 2,5 (-0,5)"));
    EXPECT_EQ(stockCountHistoryLine({QStringLiteral("Cola"), Decimal(4), Decimal(6), Decimal(2)}),
              QStringLiteral("Cola: esperado 4, contado 6 (+2)"));
    // Only the shortage cost is set, and the surplus cost left untouched reads as 0 CUP. An amount
    // with a fraction gets two decimals and a dot for thousands: 1300.5 becomes 1.300,50.
    StockCountHistoryEntry entry;
    entry.adjusted = 3;
    entry.shortageCost = Decimal::parse("1300.5");
    EXPECT_EQ(stockCountHistorySubtitle(entry),
              QStringLiteral("3 ajustes · faltante 1.300,50 CUP · sobrante 0 CUP"));
}

} // namespace
