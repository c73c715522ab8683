/*
 * Runs the checkout from the cart to the server's tables, with a test backend and a clock the
 * tests move by hand. `view()` gives what the sheet shows for the current cart, method, cash and
 * rates; `confirm()` reads the shop's set-up again, checks the cart and records the sale; `undo()`
 * brings the sold cart back. While a confirmation waits for an answer the cart can still change,
 * so several tests hold back one answer, change the cart and then let the confirmation finish. The
 * amounts rest on the demo shop's prices, 180 for a cola and 150 for a water.
 */
#include "../new_sale_fixture.h"

#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/data/rate_refresh.h"
#include "features/payments/data/payments_providers.h"
#include "features/sales/data/cart_notifier.h"
#include "features/sales/data/checkout_flow.h"
#include "support/backend/demo_shop.h"
#include "support/device_zone.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

// The checkout of the demo shop's cart: what the sheet shows and the confirmation against the test backend.
class CheckoutFlowTest : public NewSaleTest {
protected:
    // Held by pointer so that it can be built after the fixture's own set-up and destroyed before
    // its tear-down.
    std::unique_ptr<CheckoutFlow> flow;

    void SetUp() override {
        NewSaleTest::SetUp();
        membership();
        flow = std::make_unique<CheckoutFlow>(*container);
    }
    void TearDown() override {
        // The flow was built on the fixture's container, so it has to go before the fixture takes
        // its own parts down.
        flow.reset();
        NewSaleTest::TearDown();
    }

    // The shop's set-up as the server has it now, read by the application.
    PaymentConfig loadConfig() {
        // Without this the provider could hand back the set-up it already holds, and a change made
        // with `setSettings` would not be seen.
        container->invalidate(paymentConfigProvider);
        return await(container->readFuture(paymentConfigProvider).task());
    }
    void setSettings(const Json& settings) {
        // Sets just the keys given, in each business of the table, and leaves the other settings
        // as they are. The application learns of it at its next read.
        for (Json& row : backend.table(QStringLiteral("businesses")))
            for (const auto& [key, value] : settings.items())
                row["settings"][key] = value;
    }
    // Runs a confirmation to its end. Tests that act while one is under way call `flow->confirm()`
    // themselves and keep the task.
    ConfirmOutcome confirm() { return await(flow->confirm()); }
};

TEST_F(CheckoutFlowTest, ADollarPaymentShowsItsAmountTheExactChipAndTheChange) {
    seedDemoRates(backend, shop);
    setSettings(Json{{"payment_methods", Json::array({"cup_cash", "usd_cash"})}});
    loadConfig();
    // A round 1000 pesos at the seeded rate of 410 gives 2.439…, shown as 2,44 dollars.
    setCart(Cart().add(CartLine(productId(kCola), QStringLiteral("Caja"), Decimal(1000), Decimal(1), false)));
    flow->chooseMethod(QStringLiteral("usd_cash"));

    CheckoutView shown = flow->view();
    // The euro is listed although the settings name just two methods.
    EXPECT_EQ(shown.methods, (QStringList{"cup_cash", "usd_cash", "eur"}));
    EXPECT_EQ(shown.conversion, QStringLiteral("Cobrar 2,44 USD · tasa 410 CUP"));
    EXPECT_TRUE(shown.conversionIsDue);
    EXPECT_TRUE(shown.showsCashBox);
    EXPECT_EQ(CheckoutFlow::cashChips(shown.currency), (QList<int>{1, 5, 10, 20, 50, 100}));

    // The exact amount is the rounded 2,44 that the sheet asks for, so nothing is left over. The
    // result line says zero, but there is no change text to hand on.
    flow->setExactCash();
    EXPECT_EQ(flow->cashText(), QStringLiteral("2,44"));
    EXPECT_EQ(flow->view().cashResult, QStringLiteral("Vuelto: 0 USD"));
    EXPECT_FALSE(flow->view().changeText.has_value());

    // 5 − 2,44 = 2,56, and now both the result line and the change text are there.
    flow->setCashText(QStringLiteral("5"));
    shown = flow->view();
    EXPECT_EQ(shown.cashResult, QStringLiteral("Vuelto: 2,56 USD"));
    EXPECT_EQ(shown.changeText, QStringLiteral("2,56 USD"));

    // Another method starts the cash given anew.
    flow->chooseMethod(QStringLiteral("cup_cash"));
    EXPECT_TRUE(flow->cashText().isEmpty());
}

TEST_F(CheckoutFlowTest, WithoutRatesThePesoLineSaysSoAndAForeignMethodOffersToSetTheRate) {
    loadConfig();
    // Two colas at 180 come to 360 pesos. No rates are seeded in this test.
    setCart(Cart().add(lineOf(kCola, "2")));
    CheckoutView shown = flow->view();
    EXPECT_EQ(shown.method, QStringLiteral("cup_cash"));
    EXPECT_EQ(shown.conversion, QStringLiteral("Sin tasa USD"));
    EXPECT_TRUE(shown.showsCashBox);
    EXPECT_EQ(CheckoutFlow::cashChips(shown.currency), (QList<int>{100, 200, 500, 1000, 2000, 5000}));

    // 300 of 360 leaves 60 missing. Too little cash gives a warning and no change text.
    flow->setCashText(QStringLiteral("300"));
    shown = flow->view();
    EXPECT_EQ(shown.cashResult, QStringLiteral("Faltan 60 CUP"));
    EXPECT_TRUE(shown.cashShort);
    EXPECT_FALSE(shown.changeText.has_value());

    // The euro is always offered, and without its rate it cannot be counted but can still be confirmed.
    flow->chooseMethod(QStringLiteral("eur"));
    shown = flow->view();
    EXPECT_EQ(shown.missingRateButton, QStringLiteral("Falta la tasa de EUR · Ponerla"));
    EXPECT_FALSE(shown.showsCashBox);
    EXPECT_TRUE(shown.confirmEnabled);

    // A transfer has no cash box.
    flow->chooseMethod(QStringLiteral("cup_transfer"));
    EXPECT_FALSE(flow->view().showsCashBox);
}

TEST_F(CheckoutFlowTest, ARateOrSetUpReadAfterTheSheetWasDrawnReachesIt) {
    loadConfig();
    setCart(Cart().add(lineOf(kCola, "2")));
    // Counts the flow's own signal. A sheet redraws when told, so a right `view()` without a
    // signal would still leave old text on screen.
    int changes = 0;
    QObject::connect(flow.get(), &CheckoutFlow::changed, [&changes] { ++changes; });
    EXPECT_EQ(flow->view().conversion, QStringLiteral("Sin tasa USD"));

    // The sheet opens while the stored dollar is being read again: it says there is none at first...
    seedDemoRates(backend, shop);
    // The seeded rate is so far just on the server. It has to be fetched before the provider is
    // invalidated, or the new read would find no rate again.
    await(refreshRate(*db, *client, business()));
    container->invalidate(currentRateProvider);
    EXPECT_EQ(flow->view().conversion, QStringLiteral("Sin tasa USD"));
    // ...and is told when the rate arrives, so it shows the conversion without another tap.
    ASSERT_TRUE(runUntil([&] { return !container->read(currentRateProvider).isLoading(); }));
    EXPECT_GT(changes, 0);
    // 360 / 410 = 0.878…, shown as 0,88. The sign for "about" marks it as a guide, since the
    // charge itself is in pesos.
    EXPECT_EQ(flow->view().conversion, QStringLiteral("≈ 0,88 USD · tasa 410 CUP"));

    // A set-up read again is told as well.
    changes = 0;
    setSettings(Json{{"payment_methods", Json::array({"cup_transfer"})}});
    loadConfig();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(flow->view().method, QStringLiteral("cup_transfer"));
}

TEST_F(CheckoutFlowTest, AShopInEurosWithoutMethodsHasNothingToConfirmWith) {
    // An empty list of methods is kept as empty, not replaced by a default, and with the euro as
    // base currency the euro is not added as a foreign method either.
    setSettings(Json{{"base_currency", "EUR"}, {"payment_methods", Json::array()}});
    const PaymentConfig config = loadConfig();
    ASSERT_EQ(config.baseCurrency, QStringLiteral("EUR"));
    setCart(Cart().add(lineOf(kCola, "1")));
    const CheckoutView shown = flow->view();
    EXPECT_TRUE(shown.methods.isEmpty());
    EXPECT_TRUE(shown.method.isEmpty());
    EXPECT_FALSE(shown.confirmEnabled);
    EXPECT_FALSE(shown.showsCashBox);
}

TEST_F(CheckoutFlowTest, AMethodNoLongerListedFallsBackToTheFirst) {
    // The peso cash method that the sheet shows in other tests is missing from this list, so the
    // flow cannot stay on it.
    setSettings(Json{{"payment_methods", Json::array({"cup_transfer", "usd_zelle"})}});
    loadConfig();
    setCart(Cart().add(lineOf(kCola, "1")));
    // Drawing the view settles the choice: afterwards `method()` gives the same fallback, so what
    // is shown and what is confirmed agree.
    EXPECT_EQ(flow->view().method, QStringLiteral("cup_transfer"));
    EXPECT_EQ(flow->method(), QStringLiteral("cup_transfer"));
}

TEST_F(CheckoutFlowTest, AConfirmedSaleIsRecordedClearsTheCartAndCelebratesTheFirstSale) {
    // 2 × 180 + 150 = 510, the amount in the message below.
    setCart(Cart().add(lineOf(kCola, "2")).add(lineOf(kWater, "1")));
    // The spaces around the note must be gone both in the sale handed back and in the server's
    // row.
    flow->setNotes(QStringLiteral("  entregar mañana "));
    // 600 given for 510 leaves the 90 CUP of change looked for in the receipt's text.
    flow->setCashText(QStringLiteral("600"));
    const ConfirmOutcome outcome = confirm();
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    EXPECT_EQ(outcome.message, QStringLiteral("Venta N.º 1 registrada · 510 CUP"));
    EXPECT_EQ(outcome.celebration, CelebrationLevel::Big);
    EXPECT_EQ(outcome.celebrationText, QStringLiteral("¡Tu primera venta!"));
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_FALSE(flow->busy());
    // Notes and cash belong to the sale just made; left in place they would pass on to the next
    // customer's sale.
    EXPECT_TRUE(flow->notes().isEmpty());
    EXPECT_TRUE(flow->cashText().isEmpty());
    EXPECT_EQ(serverProduct(kCola)["stock_quantity"], 46);
    EXPECT_EQ(calls("create_sale"), 1);
    ASSERT_TRUE(outcome.sale);
    EXPECT_EQ(outcome.sale->notes, QStringLiteral("entregar mañana"));
    EXPECT_TRUE(outcome.sale->receiptText.contains(QStringLiteral("Refresco de cola 355 ml")));
    EXPECT_TRUE(outcome.sale->receiptText.contains(QStringLiteral("90 CUP")));
    EXPECT_EQ(serverSale(outcome.sale->saleKey)["notes"], "entregar mañana");
}

// The receipt of a sale just made, on screen, shared and printed, reads the device's clock as those of past
// sales do.
TEST_F(CheckoutFlowTest, TheReceiptOfASaleJustMadeShowsTheTimeOfTheDevicesClock) {
    // This zone text puts the device five hours behind UTC in standard time, so a receipt still in
    // UTC would show another hour.
    const DeviceZone havana{"CST5CDT"};
    setCart(Cart().add(lineOf(kCola, "1")));
    const ConfirmOutcome outcome = confirm();
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    // Worked out with plain arithmetic from the clock, not with the zone conversion under test.
    // The fixed five hours hold while the test clock stands outside summer time.
    const QString local = clock.now().toUTC().addSecs(-5 * 3600).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(outcome.sale->receipt.date(), local);
    EXPECT_TRUE(outcome.sale->receiptText.contains(local));
}

TEST_F(CheckoutFlowTest, ACreditSaleIsNotCelebratedAndGoesBackToPaid) {
    setCart(Cart().add(lineOf(kCola, "1")));
    flow->setPaid(false);
    EXPECT_EQ(flow->view().confirmLabel, QStringLiteral("Confirmar venta a cobrar"));
    const ConfirmOutcome outcome = confirm();
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    EXPECT_FALSE(outcome.celebration.has_value());
    // The choice of credit lasts for one sale. If it stayed, the next customer's sale would be
    // recorded as unpaid without anybody asking for it.
    EXPECT_TRUE(flow->paid());
    // No celebration does not mean silence: the success cue is still given, once.
    EXPECT_EQ(Feedback::count(Feedback::Cue::Success), 1);
    EXPECT_EQ(serverSale(outcome.sale->saleKey)["payment_status"], "pending");
}

TEST_F(CheckoutFlowTest, AMissingRateStopsTheSaleAndShakesTheChargeButtons) {
    setCart(Cart().add(lineOf(kCola, "1")));
    flow->chooseMethod(QStringLiteral("eur"));
    // The tick is a counter that only has to change for the buttons to shake, so the test compares
    // it with its value before.
    const int shakes = flow->shakeTick();
    const ConfirmOutcome outcome = confirm();
    EXPECT_EQ(outcome.kind, ConfirmOutcome::Kind::MissingRate);
    EXPECT_EQ(outcome.message, QStringLiteral("Falta la tasa de EUR. Escríbela en Más → Monedas y pagos."));
    EXPECT_EQ(flow->shakeTick(), shakes + 1);
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(cart().lines().size(), 1);
    EXPECT_EQ(calls("create_sale"), 0);
}

TEST_F(CheckoutFlowTest, APriceChangedOnTheServerStopsTheSaleNamingTheLineAndTheNextConfirmationSells) {
    setCart(Cart().add(lineOf(kCola, "1")).add(lineOf(kWater, "2")));
    // The cart was filled at 150, so from here on the server and the cart disagree about the
    // water.
    serverProduct(kWater)["price_cup"] = 175;
    touch(kWater);
    clock.advance(2s);
    ConfirmOutcome outcome = confirm();
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::PriceChanged);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Cambió el precio de Agua mineral 1.5 L. Se actualizó el carrito: "
                             "revisa el total y vuelve a cobrar."));
    // The cart has already taken the new price, 180 + 2 × 175 = 530, but nothing was sent: the
    // customer has to hear the new total first.
    EXPECT_EQ(cart().total(), Decimal(180 + 350));
    EXPECT_EQ(calls("create_sale"), 0);
    EXPECT_FALSE(flow->busy());

    // No further change is needed: the updated cart now agrees with the server, so the same press
    // sells.
    outcome = confirm();
    EXPECT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    EXPECT_EQ(calls("create_sale"), 1);
}

TEST_F(CheckoutFlowTest, ASaleTheServerRefusesForGoodKeepsTheCart) {
    // The server answers and says no, unlike a lost connection, where the sale would be saved to
    // be sent later. Sending it again would not help, so the cart has to stay.
    backend.addFault("POST", rpcPath(QStringLiteral("create_sale")),
                     Fault::answer(400, Json{{"code", "P0001"}, {"message", "NOT_A_MEMBER"}}));
    setCart(Cart().add(lineOf(kCola, "1")));
    const ConfirmOutcome outcome = confirm();
    EXPECT_EQ(outcome.kind, ConfirmOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.endsWith(QStringLiteral(" La venta NO se registró; revisa el carrito.")));
    EXPECT_EQ(cart().lines().size(), 1);
    EXPECT_FALSE(flow->busy());
    // Kept on the device again (the queuing emptied the kept copy): a restart brings back the cart to mend.
    EXPECT_FALSE(await(db->getValue(QStringLiteral("cart:v1"))).value_or(QString()).isEmpty());
}

TEST_F(CheckoutFlowTest, AnErrorOnTheWayNeverLeavesCheckoutLocked) {
    setCart(Cart().add(lineOf(kCola, "1")));
    // The cart is emptied (the ticket panel's "Vaciar") while the set-up is read again.
    backend.addFault("POST", rpcPath(QStringLiteral("business_rates")), Fault::delayed(200, 1));
    // The confirmation runs up to its first wait before the task is handed back, so the flow is
    // busy on the next line already. The delayed answer keeps it there while the test changes the
    // cart.
    QCoro::Task<ConfirmOutcome> running = flow->confirm();
    EXPECT_TRUE(flow->busy());
    // A second press while it runs does nothing.
    EXPECT_EQ(await(flow->confirm()).kind, ConfirmOutcome::Kind::Skipped);
    // The emptied cart is noticed after the wait, and the confirmation ends with a message instead
    // of sending a sale without lines.
    setCart(Cart());
    const ConfirmOutcome outcome = await(std::move(running));
    EXPECT_EQ(outcome.kind, ConfirmOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, QStringLiteral("El carrito está vacío"));
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(calls("create_sale"), 0);
}

TEST_F(CheckoutFlowTest, WhatIsAddedWhileTheSaleIsConfirmedWaitsInTheNextCart) {
    setCart(Cart().add(lineOf(kCola, "1")));
    backend.addFault("POST", rpcPath(QStringLiteral("business_rates")), Fault::delayed(200, 1));
    QCoro::Task<ConfirmOutcome> running = flow->confirm();
    // One more cola and a soap while the set-up is read again.
    setCart(cart().setQuantity(productId(kCola), Decimal(3)).add(lineOf(kSoap, "1")));
    const ConfirmOutcome outcome = await(std::move(running));
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    // 180 is a single cola: the sale is the cart as it was when the button was pressed, not the
    // larger one on screen when the answer came.
    EXPECT_EQ(outcome.message, QStringLiteral("Venta N.º 1 registrada · 180 CUP"));
    EXPECT_EQ(serverProduct(kCola)["stock_quantity"], 47);
    EXPECT_EQ(serverProduct(kSoap)["stock_quantity"], 3);
    EXPECT_EQ(outcome.sale->cart.lines().size(), 1);
    // Three colas in the cart less the one sold leave two. The sold quantity is taken off the
    // cart, which is neither emptied nor left whole.
    EXPECT_EQ(inCart(kCola), Decimal(2));
    EXPECT_EQ(inCart(kSoap), Decimal(1));
    settle();
    // The next start brings back what waits, not what was sold.
    const QString kept = await(db->getValue(QStringLiteral("cart:v1"))).value_or(QString());
    EXPECT_TRUE(kept.contains(productId(kSoap)));
}

// A crash while the sale is on its way to the server: the copy of the cart on disk at that moment holds only
// what was added for the next sale, not the lines being sold.
TEST_F(CheckoutFlowTest, ACrashWhileTheSaleIsSentBringsBackOnlyTheNextCart) {
    setCart(Cart().add(lineOf(kCola, "1")));
    // The server answers once the clock has moved on: until then the sale is on its way.
    backend.addFault("POST", rpcPath(QStringLiteral("create_sale")), Fault::delayed(600, 1));
    QCoro::Task<ConfirmOutcome> running = flow->confirm();
    // Waits until the sale stands in the outbox and is being sent. Any earlier, the cart might not
    // yet have been split into what is sold and what stays.
    ASSERT_TRUE(runUntil([&] {
        const QList<OutboxOp> ops = outbox();
        return !ops.isEmpty() && ops.first().status == OutboxStatus::Syncing;
    }));
    // The cart on screen still includes the cola being sold, so setting it to 2 means one more for
    // the next sale. That is the single cola expected in the copy on disk.
    setCart(cart().setQuantity(productId(kCola), Decimal(2)).add(lineOf(kSoap, "1")));
    settle();

    // What a restart would find: the database's files as they are now.
    QTemporaryDir crashed;
    const QString source = folder.filePath(QStringLiteral("verallo.sqlite"));
    const QString copy = crashed.filePath(QStringLiteral("verallo.sqlite"));
    // SQLite can hold the latest writes in the "-wal" file until they are moved into the main one,
    // so a copy of the main file alone could miss the newest cart.
    for (const char* suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(source + QLatin1String(suffix), copy + QLatin1String(suffix)));
    auto reopened = std::make_shared<AppDatabase>(copy);
    {
        // A second notifier on the copied database plays the restarted application. The inner
        // block ends its life before the database under it is closed.
        CartNotifier restarted(reopened, [this] { return std::optional<QString>(shop.userId); });
        test::settle(*reopened, {.rounds = 6});
        // A map, so that the comparison does not depend on the order in which the lines come back.
        std::map<QString, Decimal> kept;
        for (const CartLine& line : restarted.state().lines())
            kept.emplace(line.productId(), line.quantity());
        EXPECT_EQ(kept, (std::map<QString, Decimal>{{productId(kCola), Decimal(1)},
                                                    {productId(kSoap), Decimal(1)}}));
    }
    await(reopened->close());

    // Moves the clock past the 600 ms delay, which lets the held answer through. The live
    // application must end up with the same cart as the restarted one.
    clock.advance(std::chrono::milliseconds(600));
    const ConfirmOutcome outcome = await(std::move(running));
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    EXPECT_EQ(outcome.sale->cart.lines().size(), 1);
    EXPECT_EQ(inCart(kCola), Decimal(1));
    EXPECT_EQ(inCart(kSoap), Decimal(1));
}

TEST_F(CheckoutFlowTest, AnOfflineSaleIsSavedAndSentExactlyOnceWhenTheServerReturns) {
    goOfflineForSales();
    setCart(Cart().add(lineOf(kCola, "3")));
    const ConfirmOutcome outcome = confirm();
    ASSERT_EQ(outcome.kind, ConfirmOutcome::Kind::Sold);
    // 3 × 180 = 540. The text has no sale number, unlike that of a sale the server has recorded.
    EXPECT_EQ(outcome.message, QStringLiteral("Venta guardada sin conexión · 540 CUP"));
    EXPECT_EQ(outcome.celebration, CelebrationLevel::Medium);
    EXPECT_FALSE(outcome.celebrationText.has_value());
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_TRUE(backend.table(QStringLiteral("sales")).empty());

    backend.clearFaults();
    clock.advance(90s);
    // The sync is run twice, with time passing in between: the second run must find nothing left
    // to send. A repeated sale would show as two rows and as stock below 45.
    await(sync->run(business(), true).task());
    clock.advance(90s);
    await(sync->run(business(), true).task());
    EXPECT_EQ(backend.table(QStringLiteral("sales")).size(), 1u);
    EXPECT_EQ(serverProduct(kCola)["stock_quantity"], 45);
    EXPECT_EQ(await(db->findOp(outcome.sale->saleKey))->status, OutboxStatus::Synced);
}

TEST_F(CheckoutFlowTest, UndoBringsTheSaleBackAndKeepsTheCartStartedMeanwhile) {
    setCart(Cart().add(lineOf(kCola, "2")));
    flow->setNotes(QStringLiteral("para Juan"));
    flow->setPaid(false);
    const ConfirmOutcome sold = confirm();
    ASSERT_EQ(sold.kind, ConfirmOutcome::Kind::Sold);

    // The next customer's cart, begun before the undo. It must not be lost when the sold one comes
    // back.
    const Cart started = Cart().add(lineOf(kSoap, "1"));
    setCart(started);
    const SaleUndoOutcome undone = await(flow->undo(sold.sale));
    EXPECT_TRUE(undone.undone);
    EXPECT_EQ(undone.message,
              QStringLiteral("Venta deshecha. Tus productos volvieron al carrito para corregir."));
    // The cart that had to make way is handed to the caller, who can put it back. It is the same
    // cart, not a copy with equal lines.
    ASSERT_TRUE(undone.replaced.has_value());
    EXPECT_EQ(*undone.replaced, started);
    EXPECT_EQ(inCart(kCola), Decimal(2));
    EXPECT_FALSE(inCart(kSoap).has_value());
    // The note and the credit choice were cleared when the sale went through, so the undo has to
    // bring them back from the sale itself.
    EXPECT_EQ(flow->notes(), QStringLiteral("para Juan"));
    EXPECT_FALSE(flow->paid());
    EXPECT_EQ(calls("undo_sale"), 1);
}

TEST_F(CheckoutFlowTest, AnUndoTooLateIsRefusedWithTheFixedTextAndTheCartStays) {
    setCart(Cart().add(lineOf(kCola, "1")));
    const ConfirmOutcome sold = confirm();
    ASSERT_EQ(sold.kind, ConfirmOutcome::Kind::Sold);
    // The fault stands for a server that finds the time for undoing has run out.
    backend.addFault("POST", rpcPath(QStringLiteral("undo_sale")),
                     Fault::answer(400, Json{{"code", "P0001"}, {"message", "UNDO_EXPIRED"}}));
    const Cart started = Cart().add(lineOf(kSoap, "1"));
    setCart(started);
    const SaleUndoOutcome undone = await(flow->undo(sold.sale));
    EXPECT_FALSE(undone.undone);
    EXPECT_EQ(undone.message,
              QStringLiteral("Ya no se puede deshacer aquí. Pídele al dueño que la anule en Ventas."));
    // A refused undo must not touch the cart begun since: it is still the very same one.
    EXPECT_EQ(cart(), started);
}
