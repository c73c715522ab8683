/*
 * Drives the goods receipt screen through its widgets, as a user would with clicks and keys, and
 * checks the texts shown, the lines held by the screen's flow and the values on the test server. A
 * test first calls open(), then adds products with pick() and fills their fields with type(). Work
 * that finishes later is waited for with settleUntil(), so a check that follows sees the finished
 * state. Besides registering a receipt, the tests cover leaving the screen, the picker's
 * placement, scrolling, scanning without a camera and keyboard order.
 */
#include "../receive_fixture.h"
#include "app/ui/focus_stops.h"

#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"
#include "features/inventory/ui/receive_goods_screen.h"
#include "features/products/ui/form_field_box.h"
#include "features/scanner/ui/scanner_page.h"

#include <algorithm>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace verallo::test {
namespace {

// The helpers share the screen member, so open() has to run before pick() or any use of screen.
class ReceiveGoodsScreenTest : public ReceiveTest {
protected:
    // Shows a new screen and waits until its flow has been restored and the payment configuration
    // has a value, so that a test does not start on half-loaded data. The result of the wait is
    // not checked here: the screen is returned either way.
    ReceiveGoodsScreen* open() {
        screen = show(new ReceiveGoodsScreen(*container));
        settleUntil([&] {
            return screen->flow()->isRestored() && container->read(paymentConfigProvider).hasValue();
        });
        return screen;
    }
    // Picks `name` in the product picker.
    void pick(const QString& name) {
        // Taken before the click: a line whose previous costs are known already is added at once.
        const int before = int(screen->flow()->lines().size());
        // The click only opens the picker; its rows arrive later, which is why the row is searched
        // for repeatedly below.
        click(screen->findChild<KeyButton*>(QStringLiteral("addProduct")));
        KeyCard* row = nullptr;
        // The ASSERTs in this helper return from pick() alone. The calling test goes on after a
        // failure, so later checks can fail as a consequence.
        ASSERT_TRUE(settleUntil([&] {
            for (SoftDialog* dialog : dialogs())
                for (KeyCard* card : dialog->findChildren<KeyCard*>(QStringLiteral("pickerRow")))
                    if (card->findChild<TextBlock*>()->text() == name)
                        row = card;
            return row != nullptr;
        }));
        click(row);
        // Waiting for growth rather than for a fixed size lets pick() be called several times in
        // one test.
        ASSERT_TRUE(settleUntil([&] { return screen->flow()->lines().size() > before; }));
    }
    void type(FormFieldBox* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        // Selecting first makes the typed keys replace what the field was filled with, such as the
        // 200 offered as cost; otherwise they would be added to it.
        box->edit()->selectAll();
        QTest::keyClicks(box->edit(), text);
    }

    ReceiveGoodsScreen* screen = nullptr;
};

TEST_F(ReceiveGoodsScreenTest, PickedTypedAndRegisteredTheUserSeesItSaved) {
    open();
    EXPECT_EQ(screen->saveButton()->spec().label, QStringLiteral("Añade un producto para registrar"));
    EXPECT_FALSE(screen->saveButton()->isEnabledButton());
    pick(QStringLiteral("Cerveza clara 355 ml"));
    // The cost is offered already filled in, here with the 200 paid before.
    EXPECT_EQ(screen->field(0, "cost")->edit()->text(), QStringLiteral("200"));
    type(screen->field(0, "quantity"), QStringLiteral("6"));
    type(screen->field(0, "cost"), QStringLiteral("240"));
    // The cost rises by 40 on 200, which is 20 %, and equals the sale price of 240, so nothing is
    // earned. Before, 40 of each 240 was profit; keeping that share on a cost of 240 gives 288,
    // shown as 290. The average covers the 72 units in stock at 200 and the 6 new ones at 240:
    // 15840 / 78 = 203,08.
    EXPECT_EQ(
        screen->noticeTexts(0),
        (QStringList{
            QStringLiteral("Antes pagabas 200, ahora 240 (+20,0 %). Con tu precio de venta de 240 ya no "
                           "ganas nada. Precio sugerido para mantener tu ganancia: 290"),
            QStringLiteral("Usar precio sugerido"), QStringLiteral("Costo promedio nuevo: 203,08 CUP")}));
    click(screen->suggestionButton(0));
    // At 290 the profit is 50, and 50 / 290 is the 17 % of the next notice.
    EXPECT_EQ(screen->field(0, "price")->edit()->text(), QStringLiteral("290"));
    // Applied once, it holds: the margin stays and nothing more is suggested.
    EXPECT_EQ(
        screen->noticeTexts(0),
        (QStringList{QStringLiteral("Antes pagabas 200, ahora 240 (+20,0 %). Tu precio de venta es 290 y tu "
                                    "ganancia queda en 17 %."),
                     QStringLiteral("Costo promedio nuevo: 203,08 CUP")}));
    // 6 units at 240 each.
    EXPECT_EQ(screen->totalText()->text(), QStringLiteral("1.440 CUP"));

    click(screen->saveButton());
    EXPECT_TRUE(barSays(QStringLiteral("✓  Mercancía recibida: existencias, costos y precios actualizados")));
    // The server holds 78 units after adding the 6 received, and the accepted suggestion has
    // become the product's sale price.
    EXPECT_EQ(serverDecimal(2, "stock_quantity"), Decimal(78));
    EXPECT_EQ(serverDecimal(2, "price_cup"), Decimal(290));
}

TEST_F(ReceiveGoodsScreenTest, AFailingRuleIsSaidAndNothingIsSent) {
    open();
    pick(QStringLiteral("Agua mineral 1.5 L"));
    // No quantity has been typed, so the rule that it must be greater than zero stops the save
    // before a request is made.
    click(screen->saveButton());
    EXPECT_TRUE(barSays(QStringLiteral(
        "Escribe cuántas unidades llegaron de Agua mineral 1.5 L (un número mayor que cero).")));
    EXPECT_EQ(calls("receive_goods"), 0);
}

TEST_F(ReceiveGoodsScreenTest, LeavingWithLinesAsksAndStayingKeepsThem) {
    open();
    pick(QStringLiteral("Arroz"));
    bool left = true;
    // The question is started but not awaited yet, because it finishes only once the dialog has
    // been answered. Awaiting it here would leave nobody to answer.
    auto leaving = screen->confirmLeave();
    ASSERT_TRUE(answer("decline"));
    left = await(std::move(leaving));
    EXPECT_FALSE(left);
    // Declining must leave the receipt as it was, with its one line.
    EXPECT_EQ(screen->flow()->lines().size(), 1);
    leaving = screen->confirmLeave();
    ASSERT_TRUE(answer("confirm"));
    EXPECT_TRUE(await(std::move(leaving)));
}

TEST_F(ReceiveGoodsScreenTest, LeavingIsRefusedWhileTheReceiptIsBeingRegistered) {
    // Set before the save so that the answer to the first receive_goods call is held back for 3000
    // ms of the test clock, which leaves time to try leaving meanwhile.
    backend.addFault("POST", rpcPath(QStringLiteral("receive_goods")), Fault::delayed(3000, 1));
    open();
    pick(QStringLiteral("Arroz"));
    type(screen->field(0, "quantity"), QStringLiteral("2"));
    click(screen->saveButton());
    // The request has to be under way before leaving is tried, or the refusal would not be tested.
    ASSERT_TRUE(settleUntil([&] { return calls("receive_goods") == 1; }));
    EXPECT_TRUE(screen->saveButton()->spec().loading);
    // Refused outright: no dialog is answered here, unlike when leaving with lines that are not
    // being saved.
    EXPECT_FALSE(await(screen->confirmLeave()));
    EXPECT_TRUE(barSays(QStringLiteral("Espera: se está registrando la recepción.")));
    // Moves the test clock past the delay, so the held answer can arrive and the save can end.
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(settleUntil([&] { return !screen->flow()->isSaving(); }));
    // The success waits behind the bar above, which closes 5 s after it opened.
    clock.advance(std::chrono::seconds(3));
    EXPECT_TRUE(barSays(QStringLiteral("✓  Mercancía recibida: existencias, costos y precios actualizados")));
}

TEST_F(ReceiveGoodsScreenTest, ThePickerIsASheetOnItsOwnCardAlongTheBottom) {
    window->resize(1000, 800);
    open();
    click(screen->findChild<KeyButton*>(QStringLiteral("addProduct")));
    SoftDialog* sheet = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        for (SoftDialog* dialog : dialogs())
            if (dialog->findChild<QWidget*>(QStringLiteral("receivePicker")))
                sheet = dialog;
        return sheet != nullptr;
    }));
    // The rows lie on the sheet's own surface, not straight over the dimmed screen.
    const QList<QWidget*> parts = sheet->content()->findChildren<QWidget*>();
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                            [](QWidget* part) { return dynamic_cast<DialogCard*>(part) != nullptr; }));
    const QRect placed = sheet->content()->geometry();
    // The sheet must touch the dialog's lower edge, take at most 70 % of its height and still be
    // at least 400 wide.
    EXPECT_EQ(placed.bottom(), sheet->rect().bottom());
    EXPECT_LE(placed.height(), int(sheet->height() * 0.7));
    EXPECT_GE(placed.width(), 400);
}

TEST_F(ReceiveGoodsScreenTest, TheColumnStaysPutWhenTheLinesOutgrowTheWindow) {
    window->resize(1000, 700);
    open();
    auto* notes = screen->findChild<FormFieldBox*>(QStringLiteral("notes"));
    ASSERT_NE(notes, nullptr);
    // Position and width are taken while the receipt is empty, to be compared once the lines need
    // scrolling. The position is mapped to the window so that a shift of any parent widget shows
    // too.
    const int before = notes->mapTo(window.get(), QPoint(0, 0)).x();
    const int width = notes->width();
    pick(QStringLiteral("Arroz"));
    pick(QStringLiteral("Agua mineral 1.5 L"));
    pick(QStringLiteral("Cerveza clara 355 ml"));
    // The lines now need scrolling.
    ASSERT_TRUE(settleUntil([&] {
        for (QScrollArea* area : screen->findChildren<QScrollArea*>())
            if (area->isAncestorOf(notes))
                return area->verticalScrollBar()->maximum() > 0;
        return false;
    }));
    EXPECT_EQ(notes->mapTo(window.get(), QPoint(0, 0)).x(), before);
    EXPECT_EQ(notes->width(), width);
}

} // namespace
// A line just added is what the user types into next: its first field takes the keys.
TEST_F(ReceiveGoodsScreenTest, TheKeysGoToTheLineJustAdded) {
    open();
    FormFieldBox* first = nullptr;
    for (const QString& name : {QStringLiteral("Cerveza clara 355 ml"), QStringLiteral("Arroz")}) {
        pick(name);
        const int line = int(screen->flow()->lines().size()) - 1;
        // The first field of a line depends on the product: packs where the line has that field,
        // otherwise quantity.
        first = screen->field(line, "packs") ? screen->field(line, "packs") : screen->field(line, "quantity");
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(settleUntil([&] { return QApplication::focusWidget() == first->edit(); }))
            << name.toStdString();
    }
    // The key goes to whatever holds the focus, not to the field directly, so finding the 3 in the
    // field proves that typing lands there. Only the end is compared, because the field may
    // already hold text.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    EXPECT_TRUE(first->edit()->text().endsWith(QLatin1Char('3'))) << first->edit()->text().toStdString();
}

// No camera here: "Escanear código" asks for the code over the receipt; going back from it leaves the user on the
// receipt with the keys where they were, and a code a reader types adds its line and takes the keys to it.
TEST_F(ReceiveGoodsScreenTest, ScanningWithoutACameraIsTypingOverTheReceipt) {
    open();
    // Qt reports a focus widget only while one of the application's windows is active, and the
    // checks below depend on it.
    QApplication::setActiveWindow(window.get());
    auto* scan = screen->findChild<KeyButton*>(QStringLiteral("scan"));
    ASSERT_NE(scan, nullptr);
    // Waits for the code field of a dialog that is not closing and for that field to have the
    // keys. Skipping closing dialogs matters the second time, when the one dismissed with Escape
    // could still be found.
    const auto typing = [&]() -> QLineEdit* {
        QLineEdit* field = nullptr;
        settleUntil([&] {
            for (SoftDialog* dialog : dialogs())
                if (!dialog->isClosing())
                    field = dialog->findChild<QLineEdit*>(QStringLiteral("typedCode"));
            return field && QApplication::focusWidget() == field;
        });
        return field;
    };
    scan->setFocus(Qt::TabFocusReason);
    QTest::keyClick(scan, Qt::Key_Space);
    QLineEdit* field = typing();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(window->findChild<ScannerPage*>(), nullptr);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(settleUntil([&] { return QApplication::focusWidget() == scan; }));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->flow()->lines().isEmpty());

    QTest::keyClick(scan, Qt::Key_Space);
    field = typing();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("750100000001"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return screen->flow()->lines().size() == 1; }));
    EXPECT_TRUE(settleUntil([&] { return QApplication::focusWidget() == screen->field(0, "quantity")->edit(); }));
    // What there is now reads in the number it has.
    const Product& added = screen->flow()->lines()[0].product;
    // These two conditions make the plural the right form below: the unit is "unidad" and the
    // stock is not 1, so the text must say "unidades".
    ASSERT_EQ(added.row().unit, QStringLiteral("unidad"));
    ASSERT_NE(added.availableStock(), Decimal(1));
    QStringList texts;
    for (TextBlock* block : screen->findChildren<TextBlock*>())
        texts << block->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ahora hay %1 unidades").arg(Money::qty(added.availableStock()))))
        << texts.join(QLatin1String(" | ")).toStdString();
}

TEST_F(ReceiveGoodsScreenTest, TabGoesDownThePageAsItIsDrawn) {
    ReceiveGoodsScreen* screen = open();
    QCoreApplication::processEvents();
    const QList<QWidget*> stops = focusStops(screen->window());
    QStringList names;
    for (QWidget* stop : stops)
        names << (stop->objectName().isEmpty() ? QString::fromLatin1(stop->metaObject()->className())
                                               : stop->objectName());
    // The supplier is made again whenever it changes: it still comes right after the way back.
    EXPECT_EQ(names.mid(0, 6), (QStringList{QStringLiteral("back"), QStringLiteral("supplierTile"),
                                            QStringLiteral("QLineEdit"), QStringLiteral("addProduct"),
                                            QStringLiteral("scan"), QStringLiteral("newProduct")}))
        << names.join(QLatin1Char(' ')).toStdString();
}

} // namespace verallo::test
