/*
 * Works the orders screen as a user would, with clicks and keys in a test window, and checks the
 * widgets, the message bar and the rows on the fake server. Most tests start from open(), which
 * returns with the list loaded, then act on a card and answer the dialogs that follow. The
 * interface reacts over several turns of the event loop, so a result is polled with until() before
 * it is read. Cards are fetched again after the list changes.
 */
#include "orders_ui_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "features/orders/data/confirm_flow.h"
#include "features/orders/ui/confirm_sheet.h"
#include "features/orders/ui/order_card.h"
#include "features/orders/ui/orders_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace verallo {
namespace {

using test::runUntil;

class OrdersScreenTest : public test::OrdersUiTest {
protected:
    // Waits for a loaded list, so a test that expects the failure placeholder has to create the
    // screen itself.
    OrdersScreen* open() {
        auto* screen = show(new OrdersScreen(*container));
        EXPECT_TRUE(until([&] { return screen->flow()->content() == OrdersFlow::Content::List; }));
        return screen;
    }

    static QStringList titles(const OrdersScreen& screen) {
        QStringList titles;
        for (OrderCard* card : screen.cards())
            titles << card->order().title;
        return titles;
    }
};

TEST_F(OrdersScreenTest, EachFilterListsItsOrdersOrSaysThereAreNone) {
    OrdersScreen* screen = open();
    EXPECT_EQ(titles(*screen), (QStringList{"Marta · P-0001", "Luis · P-0002"}));
    EXPECT_EQ(screen->chip(order_status::pending)->label(), "Por confirmar (2)");
    EXPECT_TRUE(screen->chip(order_status::pending)->isSelected());
    EXPECT_TRUE(screen->hint()->isVisible());
    // A pending card offers its buttons; the cancelled card below must return null for both.
    ASSERT_NE(screen->cards()[0]->confirmButton(), nullptr);

    click(screen->chip(order_status::cancelled));
    ASSERT_TRUE(until([&] { return titles(*screen) == QStringList{"Yanet · P-0003"}; }));
    EXPECT_FALSE(screen->hint()->isVisible());
    // Taken from the screen again, because the list now holds other orders than before the filter
    // changed.
    OrderCard* cancelled = screen->cards()[0];
    EXPECT_EQ(cancelled->confirmButton(), nullptr);
    EXPECT_EQ(cancelled->cancelButton(), nullptr);
    EXPECT_TRUE(cancelled->texts().contains(QStringLiteral("Cancelado")));

    click(screen->chip(order_status::confirmed));
    // The placeholder for an empty list is awaited before the cards are checked, so that the cards
    // of the previous filter have had time to go.
    ASSERT_TRUE(until([&] { return screen->emptyList() != nullptr; }));
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_EQ(screen->emptyList()->message(),
              "Todavía no has confirmado ningún pedido.\nLos que confirmes se pasan a esta lista.");
    EXPECT_EQ(screen->chip(order_status::confirmed)->label(), "Confirmados");
}

TEST_F(OrdersScreenTest, WhatTheCustomerWroteIsDrawnAsWritten) {
    // Placed before the screen opens, so that its first read includes the order. It takes number
    // P-0004 after the three seeded ones and, being the newest, lands on the first card.
    placeCatalogOrder(backend, business(),
                      NewCatalogOrder{.customerName = QStringLiteral("<b>Rosa</b>"),
                                      .deliveryMethod = QStringLiteral("delivery"),
                                      .address = QStringLiteral("<a href='x'>Calle 23</a>"),
                                      .note = QStringLiteral("<img src=x> sin cebolla"),
                                      .lines = {{productId(0), Decimal(1)}}});
    OrdersScreen* screen = open();
    ASSERT_FALSE(screen->cards().isEmpty());
    OrderCard* card = screen->cards()[0];
    EXPECT_EQ(card->order().title, QStringLiteral("<b>Rosa</b> · P-0004"));
    const QStringList texts = card->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>Rosa</b> · P-0004")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<a href='x'>Calle 23</a>")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Nota del cliente: <img src=x> sin cebolla")));
    // No label of the card interprets markup.
    for (QLabel* label : card->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(OrdersScreenTest, CancellingAsksFirstAndSaysHowItEnded) {
    OrdersScreen* screen = open();
    OrderCard* card = screen->cards()[0];
    click(card->cancelButton());
    ASSERT_TRUE(answer("decline"));
    // Lets queued events run, so that a call sent despite the refusal would be in the log before
    // it is counted.
    spinEvents();
    EXPECT_EQ(calls(QStringLiteral("cancel_catalog_order")), 0);

    // The same card is used again, so declining must leave it in place with its button working.
    click(card->cancelButton());
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    EXPECT_NE(dialogs().back()->findChild<QLabel*>(), nullptr);
    ASSERT_TRUE(answer("confirm"));
    EXPECT_TRUE(barSays(QStringLiteral("Pedido cancelado")));
    // The cancelled order leaves the pending list without the test asking for a refresh.
    ASSERT_TRUE(until([&] { return titles(*screen) == QStringList{"Luis · P-0002"}; }));
    EXPECT_EQ(serverOrder(QStringLiteral("P-0001"))["status"], "cancelled");
}

TEST_F(OrdersScreenTest, ConfirmingThroughTheSheetRegistersTheSaleAndSaysSo) {
    OrdersScreen* screen = open();
    click(screen->cards()[0]->confirmButton());
    ConfirmSheet* sheet = nullptr;
    // The sheet does not appear within the click itself, so the condition both looks for it and
    // stores the pointer it finds.
    ASSERT_TRUE(until([&] { return (sheet = dialogContent<ConfirmSheet>()) != nullptr; }));
    EXPECT_TRUE(sheet->methodChip(QStringLiteral("cup_cash"))->isSelected());
    EXPECT_FALSE(sheet->methodChip(QStringLiteral("cup_transfer"))->isSelected());
    // Picks a method other than the preselected one, so that the sale checked below proves the
    // choice was sent and not the default.
    click(sheet->methodChip(QStringLiteral("cup_transfer")));
    EXPECT_TRUE(sheet->methodChip(QStringLiteral("cup_transfer"))->isSelected());
    // The switch starts on, so one click means not yet paid, and the sale must carry the payment
    // status "pending".
    sheet->paidSwitch()->click();
    EXPECT_EQ(sheet->paidSubtitle(), "Quedará como pendiente de cobro");

    click(sheet->goButton());
    EXPECT_TRUE(barSays(ConfirmFlow::kConfirmed));
    EXPECT_TRUE(until([&] { return dialogs().isEmpty(); }));
    EXPECT_EQ(salesOfOrders().size(), 1u);
    EXPECT_EQ(salesOfOrders()[0]["payment_method"], "cup_transfer");
    EXPECT_EQ(salesOfOrders()[0]["payment_status"], "pending");
    ASSERT_TRUE(until([&] { return titles(*screen) == QStringList{"Luis · P-0002"}; }));
    EXPECT_EQ(screen->chip(order_status::pending)->label(), "Por confirmar (1)");
}

TEST_F(OrdersScreenTest, APriceThatMovedIsAskedAboutInTheSheet) {
    OrdersScreen* screen = open();
    // Changed after the orders were loaded, so the price the order was placed at no longer matches
    // the server's when the sale is registered.
    serverProduct(2)["price_cup"] = 250;
    click(screen->cards()[1]->confirmButton());
    ConfirmSheet* sheet = nullptr;
    ASSERT_TRUE(until([&] { return (sheet = dialogContent<ConfirmSheet>()) != nullptr; }));
    click(sheet->goButton());
    // Two dialogs are open at once: the sheet stays, and the question about the price comes on top
    // of it.
    ASSERT_TRUE(until([&] { return dialogs().size() == 2; }));
    // While the question is open the sheet still counts as working, and its button says so.
    EXPECT_EQ(sheet->goButton()->spec().label, "Registrando…");
    ASSERT_TRUE(answer("confirm"));
    EXPECT_TRUE(barSays(ConfirmFlow::kConfirmed));
    ASSERT_EQ(salesOfOrders().size(), 1u);
    // The order has 12 units, so at the new price the total is 12 × 250 = 3000.
    EXPECT_EQ(Money::parse(salesOfOrders()[0]["total_cup"]), Decimal(12 * 250));
}

TEST_F(OrdersScreenTest, TheSheetWorksByKeyboardAlone) {
    OrdersScreen* screen = open();
    OrderCard* card = screen->cards()[0];
    card->confirmButton()->setFocus();
    // The sheet is opened with Space and later submitted with Return, so both keys are exercised.
    QTest::keyClick(card->confirmButton(), Qt::Key_Space);
    ConfirmSheet* sheet = nullptr;
    ASSERT_TRUE(until([&] { return (sheet = dialogContent<ConfirmSheet>()) != nullptr; }));
    // Tab goes as the sheet is drawn: the methods, "Ya se cobró", then "Registrar venta".
    QList<QWidget*> visited;
    QWidget* focused = sheet->methodChip(QStringLiteral("cup_cash"));
    focused->setFocus();
    // The focused widget is noted before each Tab, so four rounds record four stops, beginning
    // with the one focused above. A wrong tab order shows up as a different list.
    for (int i = 0; i < 4; ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QList<QWidget*>{sheet->methodChip(QStringLiteral("cup_cash")),
                                        sheet->methodChip(QStringLiteral("cup_transfer")),
                                        sheet->paidSwitch(), sheet->goButton()}));
    // The last Tab of the loop has moved the focus off this button, so it is given back before
    // Return is pressed.
    sheet->goButton()->setFocus();
    QTest::keyClick(sheet->goButton(), Qt::Key_Return);
    EXPECT_TRUE(barSays(ConfirmFlow::kConfirmed));
    EXPECT_EQ(salesOfOrders().size(), 1u);
}

TEST_F(OrdersScreenTest, AbrirChatOpensTheCustomersChatByItsDigits) {
    OrdersScreen* screen = open();
    DeliveryInfo* delivery = screen->cards()[0]->deliveryInfo();
    ASSERT_NE(delivery, nullptr);
    click(delivery->chatButton());
    // The share targets only record the link, so the test can compare it without opening a
    // browser.
    ASSERT_EQ(shared->links.size(), 1);
    EXPECT_EQ(shared->links[0].toString(), "https://wa.me/5351234567");
    // From here on opening is reported as failed. The attempt is still recorded, hence two links,
    // and the message bar must stay empty.
    shared->opens = false;
    click(delivery->chatButton());
    EXPECT_EQ(shared->links.size(), 2);
    EXPECT_EQ(bar(), nullptr) << "a chat that does not open is not worth a message";
}

TEST_F(OrdersScreenTest, WithoutTheServerAndNothingKeptThePlaceholderAsksToPull) {
    // Set before the screen exists, so that its very first read fails with no kept copy to fall
    // back on.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"), Fault::dropped());
    auto* screen = show(new OrdersScreen(*container));
    ASSERT_TRUE(until([&] { return screen->flow()->content() == OrdersFlow::Content::Error; }));
    EXPECT_TRUE(screen->failure()->isVisible());
    EXPECT_EQ(screen->failure()->message(), OrdersFlow::kNoOrders);
    backend.clearFaults();
    // The key press goes to the screen itself, which needs the focus to stand for a user pressing
    // F5 there.
    screen->setFocus();
    QTest::keyClick(screen, Qt::Key_F5);
    ASSERT_TRUE(until([&] { return screen->cards().size() == 2; }));
}

} // namespace
} // namespace verallo
