#include "../new_sale_screen_fixture.h"

#include "app/shortcuts/app_shortcuts.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/tour_target.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/ui/cart_bar_slot.h"
#include "features/sales/ui/new_sale_screen.h"
#include "features/sales/ui/product_cell.h"
#include "features/sales/ui/product_grid.h"
#include "features/sales/ui/product_tile.h"
#include "features/sales/ui/sale_search_field.h"
#include "features/sales/ui/sale_tips_overlay.h"
#include "features/sales/ui/ticket_panel.h"
#include "features/sales/ui/ticket_panel_slot.h"
#include "features/scanner/ui/scanner_page.h"
#include "support/with_window.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

// The new-sale screen with what its tests look at.
class NewSaleScreenTest : public NewSaleScreenFixture {
protected:
    void resize(int width, int windowWidth) {
        window->resize(windowWidth, 800);
        screen->setGeometry(0, 0, width, 800);
        QCoreApplication::processEvents();
    }
    QWidget* focused() { return window->focusWidget(); }
    ProductTile* tileOf(int index) {
        ProductTile* tile = nullptr;
        runUntil([&] {
            tile = qobject_cast<ProductTile*>(screen->cellOf(productId(index)));
            return tile && tile->isVisible();
        });
        return tile;
    }
    void type(const QString& text) {
        QLineEdit* search = screen->searchField();
        search->setFocus();
        QTest::keyClicks(search, text);
    }
    void enter() { QTest::keyClick(screen->searchField(), Qt::Key_Return); }
};

// A USB scanner types the code and Enter, like a keyboard.
TEST_F(NewSaleScreenTest, ATypedBarcodeAndEnterAddExactlyOneProductAndKeepTheFocusInTheSearch) {
    openScreen();
    for (int scanned = 1; scanned <= 2; ++scanned) {
        type(QStringLiteral("750100000001"));
        enter();
        ASSERT_TRUE(runUntil([&] { return inCart(kCola) == Decimal(scanned); }));
        settle();
        EXPECT_EQ(cart().lines().size(), 1);
        EXPECT_EQ(inCart(kCola), Decimal(scanned));
        EXPECT_EQ(screen->searchField()->text(), QString());
        EXPECT_TRUE(runUntil([&] { return focused() == screen->searchField(); }));
    }
    EXPECT_EQ(screen->controller()->visibleCount(), 7);
    EXPECT_EQ(message(), QString());
}

// The first visit's tips lie over the screen, but the keys stay in the search: a code scanned meanwhile is
// sold, not lost, and a screen reader hears each tip.
TEST_F(NewSaleScreenTest, WhileTheFirstTipsShowACodeTypedReachesTheSearchAndEachTipIsAnnounced) {
    openScreen({1280, 800}, false);
    SaleTipsOverlay* tips = screen->tips();
    ASSERT_TRUE(runUntil([&] { return tips->step() == 0 && tips->isVisible(); }));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(tips);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());

    QApplication::setActiveWindow(window.get());
    screen->searchField()->setFocus();
    QTest::keyClicks(focused(), QStringLiteral("750100000001"));
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(runUntil([&] { return inCart(kCola) == Decimal(1); }));
    EXPECT_EQ(focused(), screen->searchField());

    // Escape in the search goes on to the next tip.
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(runUntil([&] {
        container->flush();
        return tips->step() == 1;
    }));
}

TEST_F(NewSaleScreenTest, AnUnknownCodeSaysSoAndIsSelectedForTheNextOne) {
    openScreen();
    type(QStringLiteral("7777777"));
    enter();
    EXPECT_TRUE(runUntil([&] { return message() == "No hay un producto con ese código"; }));
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_TRUE(screen->showsEmptyState());
    // The shop has products: the search found none, nothing more.
    EXPECT_EQ(screen->emptyState()->message(), "Sin resultados para \"7777777\"");
    EXPECT_TRUE(runUntil([&] {
        return focused() == screen->searchField() && screen->searchField()->selectedText() == "7777777";
    }));
}

TEST_F(NewSaleScreenTest, TheSearchKeysReachTheSearchOnlyWhileTheScreenLives) {
    openScreen();
    auto* elsewhere = new QLineEdit(window.get());
    elsewhere->show();
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        elsewhere->setFocus();
        EXPECT_EQ(focused(), elsewhere);
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        AppKeyContext context;
        context.typingNow = [] { return false; };
        return handleAppKey(event, context);
    };
    EXPECT_EQ(press(Qt::Key_F, Qt::ControlModifier, QStringLiteral("f")), AppKeyResult::handled);
    EXPECT_EQ(focused(), screen->searchField());
    EXPECT_EQ(press(Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/")), AppKeyResult::handled);
    EXPECT_EQ(focused(), screen->searchField());
    // Kept by the shell while another branch shows: the keys do not reach into it.
    screen->hide();
    press(Qt::Key_F, Qt::ControlModifier, QStringLiteral("f"));
    EXPECT_EQ(focused(), elsewhere);
    screen->show();

    // Ctrl+Enter asks for the checkout only of a cart with lines.
    int checkouts = 0;
    QObject::connect(screen, &NewSaleScreen::checkoutRequested, [&] { ++checkouts; });
    EXPECT_EQ(press(Qt::Key_Return, Qt::ControlModifier, {}), AppKeyResult::handled);
    EXPECT_EQ(checkouts, 0);
    setCart(Cart().add(lineOf(kCola, "1")));
    press(Qt::Key_Return, Qt::ControlModifier, {});
    EXPECT_EQ(checkouts, 1);

    lister = nullptr;
    delete screen.data();
    EXPECT_FALSE(saleSearchShortcut());
    EXPECT_FALSE(saleCheckoutShortcut());
    EXPECT_EQ(press(Qt::Key_F, Qt::ControlModifier, QStringLiteral("f")), AppKeyResult::ignored);
    EXPECT_EQ(press(Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/")), AppKeyResult::ignored);
    EXPECT_EQ(focused(), elsewhere);
}

TEST_F(NewSaleScreenTest, TheLayoutTurnsWideAt760AndTheTilesGrowFrom1500) {
    openScreen({759, 800});
    EXPECT_FALSE(screen->isWide());
    EXPECT_TRUE(screen->cartBarSlot()->isVisible());
    EXPECT_FALSE(screen->ticketPanelSlot()->isVisible());
    EXPECT_EQ(screen->grid(), screen->narrowGrid());
    EXPECT_EQ(screen->narrowGrid()->cellRect(0).height(), 172);

    resize(760, 760);
    EXPECT_TRUE(screen->isWide());
    EXPECT_TRUE(screen->ticketPanelSlot()->isVisible());
    EXPECT_EQ(screen->ticketPanelSlot()->width(), TicketPanelSlot::kWidth);
    EXPECT_FALSE(screen->cartBarSlot()->isVisible());
    EXPECT_EQ(screen->grid(), screen->wideGrid());
    EXPECT_LE(screen->wideGrid()->cellRect(0).width(), 130);
    EXPECT_EQ(screen->wideGrid()->cellRect(0).height(), 96);

    // The screen keeps its width inside a wider window: the window's width decides the tiles.
    resize(1100, 1500);
    EXPECT_LE(screen->wideGrid()->cellRect(0).width(), 160);
    EXPECT_GT(screen->wideGrid()->cellRect(0).width(), 130);
    EXPECT_EQ(screen->wideGrid()->cellRect(0).height(), 108);
}

// On a laptop's window the ticket takes more room, so that a line reads whole instead of a few letters.
TEST_F(NewSaleScreenTest, TheTicketPanelGrowsOnAWideWindowSoNamesReadWhole) {
    openScreen({1366, 768});
    setCart(Cart().add(lineOf(kSoap, "1")));
    settle();
    EXPECT_GT(screen->ticketPanelSlot()->width(), TicketPanelSlot::kWidth);
    EXPECT_LE(screen->ticketPanelSlot()->width(), TicketPanelSlot::kMaxWidth);
    QWidget* row = screen->ticketPanel()->rowOf(productId(kSoap));
    ASSERT_NE(row, nullptr);
    auto* name = row->findChild<TextBlock*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    const QStringList shown = name->linesFor(name->width());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), QStringLiteral("Detergente en polvo 500 g"));

    // Narrower windows keep the panel's own width.
    resize(1000, 768);
    EXPECT_EQ(screen->ticketPanelSlot()->width(), TicketPanelSlot::kWidth);
}

TEST_F(NewSaleScreenTest, ATapAtTheLimitDoesNothingAndOneOutOfStockSaysWhy) {
    // Every unit of the oil is held by an unsent sale.
    goOfflineForSales();
    ASSERT_EQ(sell(Cart().add(lineOf(kOil, "8"))).op.status, OutboxStatus::Pending);
    openScreen();
    setCart(Cart().add(lineOf(kSoap, "3")));
    ProductTile* soap = tileOf(kSoap);
    ASSERT_NE(soap, nullptr);
    EXPECT_TRUE(runUntil([&] { return soap->model().atLimit && soap->isFaded(); }));
    EXPECT_EQ(soap->badgeText(), "3");
    QTest::mouseClick(soap, Qt::LeftButton, {}, soap->rect().center());
    settle();
    EXPECT_EQ(inCart(kSoap), Decimal(3));
    EXPECT_EQ(message(), QString());

    ProductTile* oil = tileOf(kOil);
    ASSERT_NE(oil, nullptr);
    EXPECT_TRUE(runUntil([&] { return oil->facts().outOfStock; }));
    EXPECT_TRUE(oil->isFaded());
    EXPECT_FALSE(oil->model().atLimit);
    EXPECT_EQ(oil->facts().stockText, "Agotado");
    QTest::mouseClick(oil, Qt::LeftButton, {}, oil->rect().center());
    EXPECT_TRUE(runUntil([&] {
        return message() ==
               product(kOil).name() + " está agotado. Anota mercancía en Inventario para poder venderlo.";
    }));
    EXPECT_FALSE(inCart(kOil));
}

// The quick row is made once for the products it lists; their stock moves on under it.
TEST_F(NewSaleScreenTest, AQuickButtonOfAProductThatRanOutSinceItWasDrawnAddsNothing) {
    ASSERT_EQ(sell(Cart().add(lineOf(kSoap, "1"))).op.status, OutboxStatus::Synced);
    openScreen();
    KeyButton* quick = nullptr;
    // Until the recent sales are read the row is filled with the first products, the soap among them; once
    // they are (the sale can be repeated) the row leads with what sold, and that is the row the stock moves
    // under.
    ASSERT_TRUE(runUntil([&] {
        quick = nullptr;
        for (KeyButton* button : screen->quickButtons())
            if (button->objectName() == "quick:" + productId(kSoap))
                quick = button;
        return quick != nullptr && screen->repeatButton() != nullptr;
    }));
    serverStock(kSoap, 0);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return product(kSoap).availableStock() == Decimal(0);
    }));
    // The row lists the same products: it is not made again.
    ASSERT_TRUE(screen->quickButtons().contains(quick));
    quick->spec().onPressed();
    EXPECT_TRUE(runUntil([&] {
        return message() ==
               product(kSoap).name() + " está agotado. Anota mercancía en Inventario para poder venderlo.";
    }));
    settle();
    EXPECT_TRUE(cart().isEmpty());
}

// The quick row is made after the grid; the grid's cells are reused as it scrolls. Tab goes as drawn: the
// search, the quick row, then the products in their order.
TEST_F(NewSaleScreenTest, TabGoesFromTheSearchThroughTheQuickRowToTheProductsInOrder) {
    ASSERT_EQ(sell(Cart().add(lineOf(kSoap, "1"))).op.status, OutboxStatus::Synced);
    openScreen();
    // The row as it stays once the recent sales are read (see above).
    ASSERT_TRUE(
        runUntil([&] { return !screen->quickButtons().isEmpty() && screen->repeatButton() != nullptr; }));
    QApplication::setActiveWindow(window.get());
    screen->searchField()->setFocus();
    int quickStops = 0;
    QStringList products;
    for (int i = 0; i < 30 && products.size() < 4; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        QWidget* now = focused();
        if (screen->quickButtons().contains(qobject_cast<KeyButton*>(now))) {
            EXPECT_TRUE(products.isEmpty()) << "a quick button after the products";
            ++quickStops;
        } else if (auto* cell = qobject_cast<ProductCell*>(now)) {
            products << cell->productId();
        }
    }
    EXPECT_EQ(quickStops, screen->quickButtons().size());
    QStringList expected;
    for (int i = 0; i < products.size(); ++i)
        expected << screen->controller()->visibleProduct(i).id();
    ASSERT_FALSE(products.isEmpty());
    EXPECT_EQ(products, expected);
}

TEST_F(NewSaleScreenTest, ALongPressMakesAFavouriteAndARightClickAsksTheQuantity) {
    openScreen();
    ProductTile* cola = tileOf(kCola);
    ASSERT_NE(cola, nullptr);
    const QPoint centre = cola->rect().center();
    QTest::mousePress(cola, Qt::LeftButton, {}, centre);
    clock.advance(ProductCell::kLongPress + std::chrono::milliseconds(50));
    QTest::mouseRelease(cola, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(runUntil([&] { return message() == product(kCola).name() + ": favorito, sale primero"; }));
    EXPECT_TRUE(screen->controller()->isFavourite(productId(kCola)));
    // The release after a long press is no tap.
    EXPECT_TRUE(cart().isEmpty());
    cola = tileOf(kCola);
    ASSERT_NE(cola, nullptr);
    EXPECT_TRUE(runUntil([&] { return cola->star()->isVisible(); }));
    EXPECT_EQ(cola->star()->accessibleName(), "Favorito");

    // A right click asks the quantity of a product sold by units too, starting at 1.
    QTest::mouseClick(cola, Qt::RightButton, {}, cola->rect().center());
    SoftDialog* asked = dialog();
    ASSERT_NE(asked, nullptr);
    auto* field = asked->findChild<QLineEdit*>(QStringLiteral("number"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "1");
    EXPECT_EQ(focused(), field);
    field->setText(QStringLiteral("dos"));
    press(asked, "accept");
    EXPECT_FALSE(asked->isClosing());
    EXPECT_TRUE(runUntil([&] { return asked->findChild<QWidget*>(QStringLiteral("error"))->isVisible(); }));
    field->setText(QStringLiteral("2"));
    press(asked, "accept");
    EXPECT_TRUE(runUntil([&] { return inCart(kCola) == Decimal(2); }));
}

TEST_F(NewSaleScreenTest, TheScanButtonIsTheTourTargetAndAddsByCodeOnly) {
    openScreen();
    EXPECT_EQ(TourTarget::target(QStringLiteral("sale.scan")), screen->searchField()->scanButton());
    const auto scan = [&](const QString& code) {
        QTest::mouseClick(screen->searchField()->scanButton(), Qt::LeftButton);
        QPointer<SoftDialog> sheet = dialog();
        ASSERT_NE(sheet, nullptr);
        // No camera here: the code is asked for over the sale, and a reader plugged in as a keyboard types
        // into its field and ends with Enter.
        EXPECT_EQ(sheet->findChild<ScannerPage*>(), nullptr);
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("typedCode"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(runUntil([&] { return focused() == field; }));
        QTest::keyClicks(focused(), code);
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_TRUE(runUntil([&] { return !sheet || sheet->isClosing(); }));
    };
    scan(QStringLiteral("750100000007"));
    EXPECT_TRUE(runUntil([&] { return inCart(kSoap) == Decimal(1); }));
    // A name is no code.
    scan(QStringLiteral("Detergente"));
    EXPECT_TRUE(runUntil([&] { return message() == "No hay un producto con ese código"; }));
    EXPECT_EQ(inCart(kSoap), Decimal(1));
}
