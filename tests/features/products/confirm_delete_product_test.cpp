/*
 * Follows confirmAndDeleteProduct from its question to its result: declined, confirmed, refused by
 * the server, and finished after its screen is gone. The deletion is started as a shared future,
 * because the test must press a button in the dialog before it can end. Deleting is an
 * update_product call that deactivates the row, so the outcome is read from the server's product,
 * the busy reports and the message bar.
 */
#include "products_ui_fixture.h"

#include "app/errors/friendly_error.h"
#include "features/products/ui/confirm_delete_product.h"

#include <QLabel>

using namespace verallo;
using namespace verallo::test;

TEST_F(ProductsUiTest, CancellingAsksNothingOfTheServerAndNeverTurnsBusy) {
    membership();
    // Keeps the busy reports in order, so a missing, repeated or swapped one shows in the
    // comparison.
    QList<bool> busy;
    auto deleted = SharedFuture<bool>::start(
        confirmAndDeleteProduct(window.get(), *container, productId(0), [&](bool on) { busy << on; }));
    SoftDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    const auto texts = [&] {
        QStringList all;
        for (QLabel* label : open->findChildren<QLabel*>())
            all << label->text();
        return all;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("¿Eliminar este producto?")));
    EXPECT_GE(open->findChild<QPushButton*>(QStringLiteral("confirm"))->minimumHeight(), 48);
    press(open, "decline");
    ASSERT_TRUE(runUntil([&] { return deleted.isReady(); }));
    EXPECT_FALSE(deleted.result());
    // Declining gives no report at all, not even a closing false.
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("update_product"))), 0);
}

TEST_F(ProductsUiTest, ConfirmingDeactivatesTheProductEverywhereAndTheListDropsIt) {
    membership();
    mirror();
    const QString id = productId(0);
    QList<bool> busy;
    auto deleted = SharedFuture<bool>::start(
        confirmAndDeleteProduct(window.get(), *container, id, [&](bool on) { busy << on; }));
    press(dialog(), "confirm");
    ASSERT_TRUE(runUntil([&] { return deleted.isReady(); }));
    EXPECT_TRUE(deleted.result());
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(serverProduct(0)["is_active"], false);
    EXPECT_EQ(serverProduct(0)["show_in_catalog"], false);
    EXPECT_EQ(message(), QStringLiteral("Producto eliminado"));
    // The mirror was refreshed before the answer: the row is there, deactivated.
    const QList<Product> products = productsWhen([&](const QList<Product>& list) {
        const auto found = find(list, id);
        return found && !found->row().isActive;
    });
    EXPECT_FALSE(find(products, id)->row().isActive);
}

TEST_F(ProductsUiTest, ARefusalIsToldAsAnErrorAndTheProductStays) {
    membership();
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("update_product")),
                     Fault::answer(403, Json{{"message", "NOT_A_MEMBER"}}));
    QList<bool> busy;
    auto deleted = SharedFuture<bool>::start(
        confirmAndDeleteProduct(window.get(), *container, productId(1), [&](bool on) { busy << on; }));
    press(dialog(), "confirm");
    ASSERT_TRUE(runUntil([&] { return deleted.isReady(); }));
    EXPECT_FALSE(deleted.result());
    // Busy is switched off after a refusal too; otherwise the screen would stay blocked with the
    // product still there.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(message(), friendlyError(QStringLiteral("NOT_A_MEMBER")));
    MessageBarManager* bars = MessageBarManager::forContext(window.get());
    EXPECT_TRUE(bars->current()->isError());
    EXPECT_EQ(serverProduct(1)["is_active"], true);
}

TEST_F(ProductsUiTest, ADeletionThatEndsAfterTheScreenClosedSaysNothing) {
    membership();
    // A separate child widget plays the screen, so it can be destroyed while the window stays
    // alive for reading messages afterwards.
    auto* screen = new QWidget(window.get());
    screen->show();
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("update_product")), Fault::delayed(500));
    auto deleted = SharedFuture<bool>::start(confirmAndDeleteProduct(screen, *container, productId(2)));
    press(dialog(), "confirm");
    // The request has to be under way before the screen is deleted; the 500 ms delay keeps its
    // answer back until the clock is advanced by 600.
    ASSERT_TRUE(runUntil([&] {
        return backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("update_product"))) > 0;
    }));
    delete screen;
    clock.advance(std::chrono::milliseconds(600));
    ASSERT_TRUE(runUntil([&] { return deleted.isReady(); }));
    // Losing the screen silences the message but does not undo the deletion: the result is still
    // true and the server's row is inactive.
    EXPECT_TRUE(deleted.result());
    EXPECT_EQ(serverProduct(2)["is_active"], false);
    EXPECT_EQ(message(), QString());
}
