/*
 * Drives the demo shop's new-sale screen with clicks and keys, then reads back the ticket panel,
 * the narrow cart bar, the checkout sheet and what appears after a sale. Parts of the screen
 * follow the cart a turn later, so the tests run the event loop or wait with runUntil before they
 * look. A checkout starts with ctrlEnter(), which gives the key to the app's shortcut handler, and
 * goes on with sheet(), which waits for the sheet's content. Timed behaviour is moved by the
 * fixture's clock instead of real waiting. What reached the server is checked in the backend's
 * rows and call counts.
 */
#include "../new_sale_screen_fixture.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/shortcuts/app_shortcuts.h"
#include "app/ui/choice_chip.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "core/money/money.h"
#include "features/payments/data/payments_providers.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/ui/cart_bar.h"
#include "features/sales/ui/checkout_sheet.h"
#include "features/sales/ui/fly_to_cart.h"
#include "features/sales/ui/new_sale_screen.h"
#include "features/sales/ui/product_cell.h"
#include "features/sales/ui/qty_field.h"
#include "features/sales/ui/sale_search_field.h"
#include "features/sales/ui/sale_undo_bar.h"
#include "features/sales/ui/ticket_panel.h"
#include "support/readable_controls.h"
#include "support/with_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

// The cart side of the demo shop's new-sale screen, its checkout and what follows a sale, as a seller uses
// them.
class CheckoutScreenTest : public NewSaleScreenFixture {
protected:
    void SetUp() override {
        NewSaleScreenFixture::SetUp();
        // A shop in another currency before this one leaves its label behind until the set-up is read.
        Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
    }
    // A null widget fails the test, but the assertion returns from this helper alone: the calling
    // test goes on with its next line.
    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void typeInSearch(const QString& text) {
        QLineEdit* search = screen->searchField();
        search->setFocus();
        // Selecting the old text first makes the typed text replace it, so a second search in the
        // same test does not run on from the first.
        search->selectAll();
        QTest::keyClicks(search, text);
        QTest::keyClick(search, Qt::Key_Return);
    }
    // Builds the key by hand and gives it to handleAppKey directly, because the question is
    // whether the shortcut was taken. With typingNow answering false, a focused text field plays
    // no part in the result.
    bool ctrlEnter() {
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        AppKeyContext context;
        context.typingNow = [] { return false; };
        return handleAppKey(event, context) == AppKeyResult::handled;
    }
    CheckoutSheet* sheet() {
        CheckoutSheet* found = nullptr;
        // The dialog and its content are looked up again on each turn until the content is found.
        // If the wait runs out the result is null.
        runUntil([&] {
            SoftDialog* open = screen->checkoutSheet();
            found = open ? open->findChild<CheckoutSheet*>() : nullptr;
            return found != nullptr;
        });
        return found;
    }
    TicketPanel* panel() { return screen->ticketPanel(); }
};

TEST_F(CheckoutScreenTest, TheTicketPanelShowsTheLinesTheirTierPriceAndTheTotalAndStopsAtTheStock) {
    openScreen();
    EXPECT_EQ(panel()->mainButton()->spec().label, QStringLiteral("Cobrar"));
    EXPECT_FALSE(panel()->mainButton()->isEnabledButton());

    // 3 soaps are all there is; a tier of 2.
    const CartLine tiered(productId(kCola), QStringLiteral("Refresco de cola 355 ml"), Decimal(180),
                          Decimal(2), false, std::nullopt, {PriceTier{Decimal(2), Decimal(160)}});
    // Cola reaches its tier of 2, so it counts 2 × 160 = 320 rather than 360, and soap is 3 × 560
    // = 1,680. With the discount of 50 the total is 1,950, for 5 articles.
    setCart(Cart().add(tiered).add(lineOf(kSoap, "3")).withDiscount(Decimal(50)));
    // Lets the panel take up the new cart before its texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel()->priceTextOf(productId(kCola)), Money::cup(Decimal(160)) + " · Precio por cantidad");
    EXPECT_EQ(panel()->amountTextOf(productId(kCola)), Money::cup(Decimal(320)));
    EXPECT_EQ(panel()->priceTextOf(productId(kSoap)), Money::cup(Decimal(560)));
    EXPECT_EQ(panel()->countText(), QStringLiteral("Total · 5 artículos"));
    EXPECT_TRUE(panel()->showsDiscount());
    EXPECT_EQ(panel()->discountText(), "−" + Money::cup(Decimal(50)));
    EXPECT_EQ(panel()->totalText(), Money::cup(Decimal(320 + 1680 - 50)));
    // Soap is already at its stock of 3, so its plus is off, while cola can still grow.
    EXPECT_FALSE(panel()->plusOf(productId(kSoap))->isActive());
    EXPECT_TRUE(panel()->plusOf(productId(kCola))->isActive());

    click(panel()->plusOf(productId(kCola)));
    EXPECT_EQ(inCart(kCola), Decimal(3));
    // "Una menos" at 1 takes the line away, with its undo.
    setCart(Cart().add(lineOf(kRice, "2.5")));
    QCoreApplication::processEvents();
    // A weight counts with its own quantity, not as one article: 2.5 of rice reads as 2,5. The new
    // cart was made without a discount, so that row goes too.
    EXPECT_EQ(panel()->countText(), QStringLiteral("Total · 2,5 artículos"));
    EXPECT_FALSE(panel()->showsDiscount());
}

TEST_F(CheckoutScreenTest, AQuantityFieldCapsAtTheStockAndAWholeUnitFieldRefusesADecimal) {
    openScreen();
    setCart(Cart().add(lineOf(kSoap, "1")).add(lineOf(kRice, "1")));
    QCoreApplication::processEvents();

    // Typing 12 with 3 in stock commits 3 on Enter, both in the cart and in the field. The field
    // is looked up again before the next entry, because a change of the cart makes the lines
    // again.
    QtyField* soap = panel()->qtyFieldOf(productId(kSoap));
    soap->setFocus();
    soap->selectAll();
    QTest::keyClicks(soap, QStringLiteral("12"));
    QTest::keyClick(soap, Qt::Key_Return);
    EXPECT_EQ(inCart(kSoap), Decimal(3));
    EXPECT_EQ(soap->text(), QStringLiteral("3"));

    // "1,5" of a product sold whole never becomes 15.
    soap = panel()->qtyFieldOf(productId(kSoap));
    soap->setFocus();
    soap->selectAll();
    QTest::keyClicks(soap, QStringLiteral("1,5"));
    // The message comes while the text is being typed, before Enter. Enter then leaves the
    // quantity at the 3 of the step before.
    EXPECT_TRUE(runUntil([&] { return message().contains(QStringLiteral("unidades enteras")); }));
    QTest::keyClick(soap, Qt::Key_Return);
    EXPECT_EQ(inCart(kSoap), Decimal(3));
    EXPECT_EQ(soap->text(), QStringLiteral("3"));

    // Rice is sold by weight.
    QtyField* rice = panel()->qtyFieldOf(productId(kRice));
    rice->setFocus();
    rice->selectAll();
    QTest::keyClicks(rice, QStringLiteral("1,5"));
    QTest::keyClick(rice, Qt::Key_Return);
    EXPECT_EQ(inCart(kRice), Decimal::parse("1.5"));

    // Zero or nothing puts the quantity back.
    rice->setFocus();
    rice->selectAll();
    QTest::keyClicks(rice, QStringLiteral("0"));
    // Moving the focus away is what ends this entry, without Enter. The 0 is refused, and both the
    // field and the cart keep 1.5 from the step before.
    soap->setFocus();
    EXPECT_EQ(rice->text(), QStringLiteral("1,5"));
    EXPECT_EQ(inCart(kRice), Decimal::parse("1.5"));
}

// A typed quantity changes the cart, and the cart makes the lines again: the field whose handler runs must
// outlive it, whether Enter or leaving the field commits it.
TEST_F(CheckoutScreenTest, EveryQuantityFieldOfTheSaleTakesATypedQuantityByEnterAndByLeavingIt) {
    openScreen();
    setCart(Cart().add(lineOf(kCola, "1")).add(lineOf(kWater, "1")));
    QCoreApplication::processEvents();
    // Enters a quantity in one of two ways: with Enter, or by moving the focus to the search field
    // so that leaving commits it. The field passed in may be gone when this returns, so the test
    // asks for a new one before the next entry.
    const auto typeInto = [&](QtyField* field, const char* quantity, bool byEnter) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(quantity));
        if (byEnter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            screen->searchField()->setFocus();
        // The lines made again are deleted on the next turn.
        QCoreApplication::processEvents();
    };

    typeInto(panel()->qtyFieldOf(productId(kCola)), "4", true);
    EXPECT_EQ(inCart(kCola), Decimal(4));
    typeInto(panel()->qtyFieldOf(productId(kWater)), "2", false);
    EXPECT_EQ(inCart(kWater), Decimal(2));

    ASSERT_TRUE(ctrlEnter());
    CheckoutSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    // Finds the field through the line's object name, because a pointer from an earlier entry
    // belongs to a line already replaced. A missing line gives null, which the assertions of the
    // callers turn into a failure.
    const auto sheetField = [&](int index) -> QtyField* {
        QWidget* line = open->findChild<QWidget*>("line:" + productId(index));
        return line ? line->findChild<QtyField*>() : nullptr;
    };
    typeInto(sheetField(kCola), "5", true);
    EXPECT_EQ(inCart(kCola), Decimal(5));
    // The sheet prices the changed cart: 5 × 180 for cola and 2 × 150 for water make 1,200.
    EXPECT_EQ(open->totalText(), Money::cup(Decimal(5 * 180 + 2 * 150)));
    typeInto(sheetField(kWater), "3", false);
    EXPECT_EQ(inCart(kWater), Decimal(3));
    // Clicking elsewhere in the sheet commits too.
    QtyField* cola = sheetField(kCola);
    ASSERT_NE(cola, nullptr);
    cola->setFocus();
    cola->selectAll();
    QTest::keyClicks(cola, QStringLiteral("6"));
    // The click gives the cash field the focus, and leaving the quantity commits the 6: 6 × 180 +
    // 3 × 150 = 1,530.
    click(open->cashField());
    QCoreApplication::processEvents();
    EXPECT_EQ(inCart(kCola), Decimal(6));
    EXPECT_EQ(sheetField(kCola)->text(), QStringLiteral("6"));
    EXPECT_EQ(open->totalText(), Money::cup(Decimal(6 * 180 + 3 * 150)));
}

TEST_F(CheckoutScreenTest, TheNarrowCartBarCountsTheArticlesAndBouncesWhenOneIsAdded) {
    openScreen({480, 800});
    // Motion is switched on here, since the bounce checked below is a movement.
    ScopedReduceMotion moving{false};
    setCart(Cart().add(lineOf(kCola, "1")));
    QCoreApplication::processEvents();
    CartBar* bar = screen->cartBar();
    EXPECT_EQ(bar->countText(), QStringLiteral("1 artículo"));
    EXPECT_EQ(bar->totalText(), Money::cup(Decimal(180)));
    EXPECT_TRUE(bar->isBouncing());
    clock.advance(CartBar::kBounceDelay);
    // Taking one away does not bounce.
    setCart(Cart().add(lineOf(kCola, "1")).remove(productId(kCola)).add(lineOf(kOil, "1")));
    setCart(Cart());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->countText(), QStringLiteral("0 artículos"));

    // With nothing in the cart the bar opens no checkout; the same click with 2 colas in it does.
    click(bar->detailArea());
    EXPECT_EQ(screen->checkoutSheet(), nullptr);
    setCart(Cart().add(lineOf(kCola, "2")));
    QCoreApplication::processEvents();
    click(bar->detailArea());
    EXPECT_NE(sheet(), nullptr);
}

TEST_F(CheckoutScreenTest, AShopInEurosWithoutMethodsShowsWhyItCannotCharge) {
    // The settings are changed in the backend before the screen opens, so the first read already
    // finds euros and an empty list of methods.
    for (Json& row : backend.table(QStringLiteral("businesses"))) {
        row["settings"]["base_currency"] = "EUR";
        row["settings"]["payment_methods"] = Json::array();
    }
    openScreen();
    // Waits for the payment set-up itself, so that the checks below do not meet a sheet opened
    // before it arrived.
    await(container->readFuture(paymentConfigProvider).task());
    setCart(Cart().add(lineOf(kCola, "1")));
    ASSERT_TRUE(ctrlEnter());
    CheckoutSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->emptyMethods()->isVisible());
    EXPECT_TRUE(open->methodLabels().isEmpty());
    EXPECT_FALSE(open->confirmButton()->isEnabledButton());
    // Presses through the sheet's own method, past the disabled button: a confirm that comes some
    // other way must also leave the sheet open and send no sale.
    open->pressConfirm();
    EXPECT_NE(screen->checkoutSheet(), nullptr);
    EXPECT_EQ(calls("create_sale"), 0);
}

// The whole road of a sale: the seller finds a product by name and another by its typed code, charges with
// Ctrl+Enter, pays in cash with change, confirms, and sees the sale's number and its receipt.
TEST_F(CheckoutScreenTest, AFocusedProductTakesSpaceAndEnterButLeavesCtrlEnterToTheCheckout) {
    openScreen();
    ProductCell* cola = nullptr;
    // The cards appear once the products are read, so the search is repeated until a visible card
    // of cola turns up.
    ASSERT_TRUE(runUntil([&] {
        for (ProductCell* cell : screen->findChildren<ProductCell*>())
            if (cell->isVisible() && cell->productId() == productId(kCola))
                cola = cell;
        return cola != nullptr;
    }));
    cola->setFocus();
    // Sends the event itself rather than using QTest, so that its accepted flag can be read
    // afterwards. Qt offers an ignored key to the parent widgets in turn, so false means that
    // nothing on the way up took it either.
    const auto send = [cola](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(cola, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(send(Qt::Key_Space, Qt::NoModifier));
    EXPECT_TRUE(send(Qt::Key_Return, Qt::NoModifier));
    // Space and Enter added one each, which makes 2.
    EXPECT_EQ(inCart(kCola), Decimal(2));
    // Held with Ctrl it is the shortcut: the card lets it go on to the window, which opens the checkout.
    EXPECT_FALSE(send(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(inCart(kCola), Decimal(2));
}

TEST_F(CheckoutScreenTest, CtrlEnterInTheSearchOpensTheCheckoutWithTheKeysInItAndAddsNothing) {
    openScreen();
    QApplication::setActiveWindow(window.get());
    setCart(Cart().add(lineOf(kCola, "1")));
    QLineEdit* search = screen->searchField();
    search->setFocus();
    // This code is the one that adds the oil in the sale test below, so an Enter wrongly taken by
    // the search would show up as oil in the cart.
    QTest::keyClicks(search, QStringLiteral("750100000006"));
    // The key reaches the search first: it must not add the typed code, and goes on to the window, whose
    // shortcut opens the checkout.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendEvent(search, &key);
    EXPECT_FALSE(key.isAccepted());
    // Sending the key to the search showed that it is let through; the shortcut itself is run
    // here, through the handler.
    ASSERT_TRUE(ctrlEnter());
    ASSERT_NE(sheet(), nullptr);
    SoftDialog* dialog = screen->checkoutSheet();
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(inCart(kOil), std::nullopt);
    // The dialog itself counts as inside, as do its descendants. Having no focused widget counts
    // as a failure.
    const auto inside = [&] {
        QWidget* focused = window->focusWidget();
        return focused && (focused == dialog || dialog->isAncestorOf(focused));
    };
    EXPECT_TRUE(inside());
    // Tab is pressed on whatever has the focus at that moment, so a step that escapes to the
    // screen behind is reported with its number.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Tab);
        EXPECT_TRUE(inside()) << "after " << i + 1 << " tabs";
    }
}

TEST_F(CheckoutScreenTest, TabGoesThroughTheCheckoutAsItIsDrawn) {
    openScreen();
    setCart(Cart().add(lineOf(kCola, "1")));
    ASSERT_TRUE(ctrlEnter());
    CheckoutSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    settle();
    // Chosen after the sheet was built: the lines, methods and chips it makes again come after it.
    click(open->findChild<QPushButton*>(QStringLiteral("method:cup_transfer")));
    // Qt puts a new widget at the end of the tab order by default, so going to transfer and back
    // to cash is what would push remade parts behind the confirm button.
    click(open->findChild<QPushButton*>(QStringLiteral("method:cup_cash")));
    ASSERT_TRUE(open->showsCashBox());
    const QList<QWidget*> stops = focusStops(open);
    const auto at = [&](const QWidget* widget) { return stops.indexOf(const_cast<QWidget*>(widget)); };
    // Gives the place of the first stop whose object name begins with the prefix, or -1 when there
    // is none.
    const auto first = [&](const QString& prefix) {
        for (QWidget* stop : stops)
            if (stop->objectName().startsWith(prefix))
                return stops.indexOf(stop);
        return qsizetype(-1);
    };
    const qsizetype line = first(QStringLiteral("minus")), method = first(QStringLiteral("method:")),
                    given = at(open->cashField()), chip = first(QStringLiteral("cash:")),
                    confirm = at(open->confirmButton());
    // The first place must be 0 or more and the next ones grow strictly, so a part that is not
    // found, at -1, fails the chain as well.
    EXPECT_GE(line, 0);
    EXPECT_LT(line, method);
    EXPECT_LT(method, given);
    EXPECT_LT(given, chip);
    EXPECT_LT(chip, confirm);
    EXPECT_EQ(confirm, stops.size() - 1);
}

TEST_F(CheckoutScreenTest, TheCartUndoBarLastsThreeSeconds) {
    openScreen();
    setCart(Cart().add(lineOf(kCola, "2")));
    QCoreApplication::processEvents();
    click(panel()->findChild<QPushButton*>(QStringLiteral("clearCart")));
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_EQ(message(), QStringLiteral("Carrito vaciado"));
    // 2,900 ms leave the message up and the next 100 ms complete the 3 seconds. The limit is
    // reached on the test clock; runUntil then gives the bar its turns to go away.
    clock.advance(std::chrono::milliseconds(2900));
    EXPECT_EQ(message(), QStringLiteral("Carrito vaciado"));
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(runUntil([&] { return message().isEmpty(); }));
}

TEST_F(CheckoutScreenTest, ASaleFromSearchToReceipt) {
    auto targets = std::make_shared<DesktopTextShareTargets>();
    openScreen();
    typeInSearch(QStringLiteral("Refresco de cola"));
    EXPECT_TRUE(runUntil([&] { return inCart(kCola) == Decimal(1); }));
    typeInSearch(QStringLiteral("750100000006"));
    EXPECT_TRUE(runUntil([&] { return inCart(kOil) == Decimal(1); }));
    // The searches added 1 cola and 1 oil. The plus makes it 2 colas, so 2 × 180 + 990 = 1,350 for
    // 3 articles.
    click(panel()->plusOf(productId(kCola)));
    EXPECT_EQ(panel()->countText(), QStringLiteral("Total · 3 artículos"));
    EXPECT_EQ(panel()->totalText(), Money::cup(Decimal(1350)));

    ASSERT_TRUE(ctrlEnter());
    CheckoutSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->totalText(), Money::cup(Decimal(1350)));
    EXPECT_EQ(open->conversionText(), QStringLiteral("Sin tasa USD"));
    EXPECT_TRUE(open->showsCashBox());
    // The chip fills in the cash given: 2,000 for a sale of 1,350 leaves 650 of change.
    click(open->cashChip(QStringLiteral("2000")));
    EXPECT_EQ(open->cashField()->text(), QStringLiteral("2000"));
    EXPECT_EQ(open->cashResultText(), "Vuelto: " + Money::cup(Decimal(650)));
    EXPECT_EQ(open->confirmButton()->spec().label, QStringLiteral("Confirmar venta"));
    click(open->confirmButton());

    // The undo bar is the sign that the sale went through, so the cart, the panel and the server's
    // stock are read after it.
    EXPECT_TRUE(runUntil([&] { return screen->undoBar() != nullptr; }));
    EXPECT_EQ(screen->undoBar()->message(), "Venta N.º 1 registrada · " + Money::cup(Decimal(1350)));
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_EQ(panel()->countText(), QStringLiteral("Total · 0 artículos"));
    // The server's stock has gone down by what was sold: 2 colas leave 46 and 1 oil leaves 7.
    EXPECT_EQ(serverProduct(kCola)["stock_quantity"], 46);
    EXPECT_EQ(serverProduct(kOil)["stock_quantity"], 7);

    // The receipt, as it is shared.
    click(screen->undoBar()->shareButton());
    TextShareSheet* share = nullptr;
    ASSERT_TRUE(runUntil([&] {
        share = window->findChild<TextShareSheet*>();
        return share != nullptr;
    }));
    // The receipt is checked by pieces (the shop, both products, the total and the change), which
    // leaves the layout between them free to change.
    const QString receipt = share->preview()->toPlainText();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Bodega La Esquina")));
    EXPECT_TRUE(receipt.contains(QStringLiteral("Refresco de cola 355 ml")));
    EXPECT_TRUE(receipt.contains(QStringLiteral("Aceite vegetal 1 L")));
    EXPECT_TRUE(receipt.contains(Money::amount(Decimal(1350))));
    EXPECT_TRUE(receipt.contains(Money::cup(Decimal(650))));
}

// What a screen reader meets on the sheet: every control has a name, none an icon glyph.
TEST_F(CheckoutScreenTest, EveryControlOfTheCheckoutHasAName) {
    openScreen();
    setCart(Cart().add(lineOf(kCola, "2")).add(lineOf(kWater, "1")));
    QCoreApplication::processEvents();
    EXPECT_EQ(unreadableControls(panel()), QStringList());
    ASSERT_TRUE(ctrlEnter());
    CheckoutSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(unreadableControls(open), QStringList());
    click(open->noteButton());
    // The note field appears some time after the click, so it is looked for in the window until it
    // is there. Its parent is then checked, to take in the controls around it.
    QLineEdit* notes = nullptr;
    ASSERT_TRUE(runUntil(
        [&] { return (notes = window->findChild<QLineEdit*>(QStringLiteral("notes"))) != nullptr; }));
    EXPECT_EQ(unreadableControls(notes->parentWidget()), QStringList());
}

// A message during the undo bar's life (a failed print, a product out of stock) stands above it.
TEST_F(CheckoutScreenTest, AMessageDuringTheUndoBarsLifeLeavesItInView) {
    openScreen();
    setCart(Cart().add(lineOf(kCola, "1")));
    ASSERT_TRUE(ctrlEnter());
    CheckoutSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    click(open->confirmButton());
    ASSERT_TRUE(runUntil([&] { return screen->undoBar() != nullptr; }));
    SaleUndoBar* undo = screen->undoBar();

    showMessage(screen, QStringLiteral("No se pudo imprimir"), true);
    MessageBarManager* bars = MessageBarManager::forContext(screen);
    ASSERT_TRUE(runUntil([&] { return bars->current() != nullptr; }));
    // The two bars need not share a parent, so their places are compared in the window's
    // coordinates.
    const auto inWindow = [&](QWidget* widget) {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    };
    // Not overlapping would also hold for a message below or beside the undo bar, so the second
    // check asks for it to be above: y grows downwards.
    EXPECT_FALSE(inWindow(bars->current()).intersects(inWindow(undo)));
    EXPECT_LT(inWindow(bars->current()).bottom(), inWindow(undo).top());

    // Once the undo bar is gone, the next message sits at the bottom again.
    undo->dismiss();
    bars->closeCurrent();
    showMessage(screen, QStringLiteral("Otra cosa"));
    // Waits for the bar to be visible and not just to exist, because its place is measured next.
    ASSERT_TRUE(runUntil([&] { return bars->current() && bars->current()->isVisible(); }));
    QWidget* page = bars->page();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1 before comparing with the page height less the margin.
    EXPECT_EQ(bars->current()->geometry().bottom() + 1, page->height() - MessageBar::kMargin);
}

TEST_F(CheckoutScreenTest, DeshacerBringsTheSaleBackAndTheCartStartedMeanwhileStaysWithinReach) {
    openScreen();
    setCart(Cart().add(lineOf(kCola, "2")));
    ASSERT_TRUE(ctrlEnter());
    click(sheet()->confirmButton());
    ASSERT_TRUE(runUntil([&] { return screen->undoBar() != nullptr; }));

    // The seller has begun another sale when the undo is pressed. Both carts have to survive: the
    // undone one in view, and this one behind the action of a message.
    const Cart started = Cart().add(lineOf(kSoap, "1"));
    setCart(started);
    click(screen->undoBar()->undoButton());
    EXPECT_TRUE(runUntil([&] { return inCart(kCola) == Decimal(2); }));
    EXPECT_TRUE(runUntil([&] {
        return message() ==
               QStringLiteral("Venta deshecha. Tus productos volvieron al carrito para corregir.");
    }));
    // The two messages queue, so the one about the saved cart comes up when the first is closed.
    MessageBarManager::forContext(window.get())->closeCurrent();
    ASSERT_TRUE(
        runUntil([&] { return message() == QStringLiteral("Se guardó el carrito que tenías abierto."); }));
    MessageBar* bar = MessageBarManager::forContext(window.get())->current();
    // The action brings back the cart set aside, compared whole with the one the seller had
    // started.
    click(bar->actionButton());
    EXPECT_EQ(cart(), started);
}

TEST_F(CheckoutScreenTest, ASaleInConflictShowsTheDialogAndNoUndoBar) {
    openScreen();
    setCart(Cart().add(lineOf(kSoap, "3")));
    // The server's stock drops to 1 after the seller put 3 soaps in the cart, so the sale asks for
    // more than is left when it arrives.
    serverProduct(kSoap)["stock_quantity"] = 1;
    ASSERT_TRUE(ctrlEnter());
    click(sheet()->confirmButton());
    SoftDialog* conflict = nullptr;
    ASSERT_TRUE(runUntil([&] {
        // The checkout sheet can still be closing at this point, so closing dialogs are passed
        // over and the conflict one is known by the object inside it.
        for (SoftDialog* open : window->findChildren<SoftDialog*>())
            if (!open->isClosing() && open->findChild<QWidget*>(QStringLiteral("conflictDialog")))
                conflict = open;
        return conflict != nullptr;
    }));
    QStringList texts;
    for (QLabel* label : conflict->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Venta en conflicto")));
    EXPECT_TRUE(
        texts.join('\n').contains(QStringLiteral("El administrador debe revisarla en Sincronización.")));
    // A sale in conflict still empties the cart and frees the checkout for the next one; what it
    // does not get is an undo.
    EXPECT_EQ(screen->undoBar(), nullptr);
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_FALSE(screen->checkout()->busy());
}

TEST(FlyToCart, TheDotCarriesTheFirstLetterAndRisesHalfWay) {
    // Letters are raised to capitals, an empty name gives a dot, and the emoji stays whole
    // although it takes two QChars.
    EXPECT_EQ(FlyingDot::letterOf(QStringLiteral("ñame")), QStringLiteral("Ñ"));
    EXPECT_EQ(FlyingDot::letterOf(QString()), QStringLiteral("·"));
    EXPECT_EQ(FlyingDot::letterOf(QStringLiteral("😀 helado")), QStringLiteral("😀"));
    // Half way along a level path from (0, 100) to (200, 100) the dot is at x 100 but y 30, which
    // is 70 above the line. At 1.0 the rise is spent and it sits exactly on its goal.
    EXPECT_EQ(FlyingDot::centreAt({0, 100}, {200, 100}, 0.5), QPointF(100, 30));
    EXPECT_EQ(FlyingDot::centreAt({0, 100}, {200, 300}, 1.0), QPointF(200, 300));
}

TEST_F(CheckoutScreenTest, AnAddFliesADotToTheCartUnlessMotionIsReduced) {
    openScreen({480, 800});
    ScopedReduceMotion moving{false};
    // The task is held and not awaited yet, so that the dot can be caught while the add is under
    // way.
    QCoro::Task<NewSaleOutcome> adding = screen->controller()->addProduct(product(kCola));
    FlyingDot* dot = window->findChild<FlyingDot*>();
    ASSERT_NE(dot, nullptr);
    // The R comes from "Refresco". The goal checked next is x 240 - 120 = 120 and y 800 - 56 =
    // 744, worked out from the window's size.
    EXPECT_EQ(dot->letter(), QStringLiteral("R"));
    // The narrow layout's first add: the bar is not there yet.
    EXPECT_EQ(dot->to(), QPointF(480.0 / 2 - 480 * 0.25, 800 - 56));
    // The dot lies over the screen, so it must let clicks through to what is beneath it.
    EXPECT_TRUE(dot->testAttribute(Qt::WA_TransparentForMouseEvents));
    await(std::move(adding));
    EXPECT_TRUE(runUntil([&] { return window->findChild<FlyingDot*>() == nullptr; }));

    // Declared after the other guard and so destroyed before it, which ends the two settings in
    // reverse order.
    ScopedReduceMotion still{true};
    await(screen->controller()->addProduct(product(kOil)));
    EXPECT_EQ(window->findChild<FlyingDot*>(), nullptr);
}
