/*
 * Runs order confirmation from ConfirmFlow down to the test backend, checking both the outcome
 * returned and the rows left behind. A test places an order, opens a flow on it, calls go() and
 * then looks at the parameters sent, the sales, the order or the stock. Faults that delay, drop or
 * refuse the call have to be added before go(), and the waiting tests move the clock themselves.
 * Flows opened in one test share its container and backend, so a second flow meets what the first
 * one left.
 */
#include "orders_fixture.h"

#include "core/database/records.h"
#include "features/exchange_rates/data/rate_store.h"
#include "features/orders/data/confirm_flow.h"
#include "features/orders/data/orders_repository.h"
#include "features/payments/data/payments_providers.h"
#include "features/sales/data/sales_history.h"

namespace verallo {
namespace {

using test::await;
using test::runUntil;
using Kind = OrderConfirmOutcome::Kind;

const QString kConfirm = QStringLiteral("confirm_catalog_order");

class ConfirmFlowTest : public test::OrdersTest {
protected:
    // Returns a pointer so that a test can destroy the flow while its call is still running.
    // Waiting for settings that are present and no longer loading matters after acceptMethods(),
    // since the flow takes its first payment method from them.
    std::unique_ptr<ConfirmFlow> open(const OrderView& order) {
        auto flow = std::make_unique<ConfirmFlow>(*container, order);
        // The shop's set-up is in before the user can choose anything.
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            const auto config = container->read(paymentConfigProvider);
            return config.hasValue() && !config.isLoading();
        }));
        return flow;
    }

    OrderConfirmOutcome go(ConfirmFlow& flow, bool currentPrices = false) {
        return await(flow.go(currentPrices));
    }

    void acceptMethods(Json methods) {
        for (Json& row : backend.table(QStringLiteral("businesses")))
            row["settings"]["payment_methods"] = std::move(methods);
        // The table was edited directly, so settings already read must be dropped for the next
        // open() to see the new methods.
        container->invalidate(paymentConfigProvider);
    }

    // Tests compare this count with one taken shortly before; the growth shows a new read, not the
    // number itself.
    int orderReads() const {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"));
    }
};

TEST_F(ConfirmFlowTest, ConfirmingMakesOneSaleTakesTheStockAndShowsInTheHistoryOnce) {
    // The shop has sold nothing yet: its tables stand empty.
    backend.table(QStringLiteral("sales"));
    backend.table(QStringLiteral("sale_items"));
    // Kept for the whole test so that the history stays watched; the check near the end then shows
    // that confirming makes it read again.
    auto history = container->listen(salesHistoryProvider(HistoryFilter{}), [](const auto&) {});
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(salesHistoryProvider(HistoryFilter{})).isLoading();
    }));
    ASSERT_TRUE(container->read(salesHistoryProvider(HistoryFilter{})).hasValue())
        << container->read(salesHistoryProvider(HistoryFilter{})).errorText().toStdString();
    EXPECT_TRUE(container->read(salesHistoryProvider(HistoryFilter{})).valueOrNull()->rows.isEmpty());
    const Decimal stock = serverStock(0);
    // Six units cost 1080 and the fee adds 250, giving the 1330 expected below, so the product
    // sells at 180. A fee above zero also makes the order a home delivery.
    const OrderView order = place(0, "6", 250);

    auto flow = open(order);
    EXPECT_EQ(flow->summary(), QStringLiteral("Pedido ") + order.code + QStringLiteral(" · 1.330 CUP"));
    EXPECT_EQ(flow->paymentMethod(), "cup_cash");
    const OrderConfirmOutcome outcome = go(*flow);
    EXPECT_EQ(outcome, (OrderConfirmOutcome{Kind::Confirmed, ConfirmFlow::kConfirmed}));
    EXPECT_FALSE(flow->isBusy());
    // The whole body is compared, so an extra key would fail as well: with no rates seeded,
    // p_rates is left out and the rate id goes as null.
    EXPECT_EQ(lastParams(kConfirm).dump(), Json({{"p_business", sstr(business())},
                                                 {"p_order", order.id},
                                                 {"p_payment_method", "cup_cash"},
                                                 {"p_payment_status", "paid"},
                                                 {"p_exchange_rate_id", nullptr},
                                                 {"p_use_current_prices", false}})
                                               .dump());

    const std::vector<Json> sales = salesOfOrders();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(Money::parse(sales[0]["total_cup"]), Decimal(1330));
    EXPECT_EQ(Money::parse(sales[0]["delivery_fee_cup"]), Decimal(250));
    EXPECT_EQ(serverOrder(order.code)["status"], "confirmed");
    EXPECT_EQ(serverOrder(order.code)["sale_id"], sales[0]["id"]);
    EXPECT_EQ(serverStock(0), stock - Decimal(6));
    // The device's product list caught up with the server's stock.
    const QList<Product> products = productsWhen([&](const QList<Product>& list) {
        // The list is refreshed separately from the confirmation, so the test waits for the new
        // stock instead of reading it at once.
        const std::optional<Product> product = find(list, productId(0));
        return product && product->serverStock() == stock - Decimal(6);
    });
    EXPECT_EQ(find(products, productId(0))->serverStock(), stock - Decimal(6));
    // The history reads again and holds the sale once.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto rows = container->read(salesHistoryProvider(HistoryFilter{})).valueOrNull();
        return rows && rows->rows.size() == 1;
    }));
    EXPECT_EQ(container->read(salesHistoryProvider(HistoryFilter{})).valueOrNull()->rows[0].id,
              qstr(sales[0]["id"].get<std::string>()));

    // Confirming it again changes nothing on the server.
    auto again = open(order);
    // The view in `order` was taken before the first confirmation and still says pending, so this
    // flow starts from outdated data. The outcome is still Confirmed, with no second sale and no
    // more stock taken.
    EXPECT_EQ(go(*again).kind, Kind::Confirmed) << "the order stands confirmed by its own sale";
    EXPECT_EQ(salesOfOrders().size(), 1u);
    EXPECT_EQ(serverStock(0), stock - Decimal(6));
}

TEST_F(ConfirmFlowTest, TheMethodStartsAtTheShopsFirstAndAForeignOneNeedsItsRate) {
    acceptMethods(Json::array({"usd_cash", "cup_transfer"}));
    const OrderView order = place(1, "2");
    auto flow = open(order);
    EXPECT_EQ(flow->methods(), (QStringList{QStringLiteral("usd_cash"), QStringLiteral("cup_transfer")}));
    EXPECT_EQ(flow->paymentMethod(), "usd_cash") << "cash in CUP is not among the shop's methods";

    // Stopped means that the flow gave up before sending: the call count below is still 0, and the
    // flow is free for another choice.
    EXPECT_EQ(go(*flow),
              (OrderConfirmOutcome{Kind::Stopped, QStringLiteral("Falta la tasa de USD. Escríbela en Más → "
                                                                 "Monedas y pagos.")}));
    EXPECT_FALSE(flow->isBusy());
    EXPECT_EQ(calls(kConfirm), 0);

    // A CUP method needs no rate, so the same flow now goes through. Marking it unpaid changes the
    // status sent from "paid" to "pending".
    flow->choose(QStringLiteral("cup_transfer"));
    flow->setPaid(false);
    EXPECT_EQ(flow->paidSubtitle(), "Quedará como pendiente de cobro");
    EXPECT_EQ(go(*flow).kind, Kind::Confirmed);
    EXPECT_EQ(lastParams(kConfirm)["p_payment_method"], "cup_transfer");
    EXPECT_EQ(lastParams(kConfirm)["p_payment_status"], "pending");
    EXPECT_EQ(salesOfOrders().at(0)["payment_status"], "pending");
}

TEST_F(ConfirmFlowTest, TheCurrentRateAndTheRatesOfTheShopGoWithTheSale) {
    seedDemoRates(backend, shop);
    container->invalidate(paymentConfigProvider);
    std::string usd, eur;
    // The conditional picks which variable receives the id: USD goes to usd, whatever else is in
    // the table to eur.
    for (const Json& rate : backend.table(QStringLiteral("exchange_rates")))
        (rate["currency_code"] == "USD" ? usd : eur) = rate["id"].get<std::string>();
    // The device's rate is saved under the id of the server's USD row, and that id is what must go
    // out as p_exchange_rate_id.
    await(RateStore(*db).save(
        CachedRateChanges::insert(qstr(usd), Decimal(410), QStringLiteral("eltoque"), clock.now())));
    const OrderView order = place(2, "1");
    auto flow = open(order);
    EXPECT_EQ(go(*flow).kind, Kind::Confirmed);
    const Json sent = lastParams(kConfirm);
    EXPECT_EQ(sent["p_exchange_rate_id"], usd);
    EXPECT_EQ(sent["p_rates"], (Json{{"EUR", eur}, {"USD", usd}}));
}

TEST_F(ConfirmFlowTest, APriceThatMovedIsAskedAboutOnceThenChargedAtTodaysPrice) {
    const OrderView order = place(0, "2");
    // Changed after the order was placed, so the order still carries the old price when it is
    // confirmed.
    serverProduct(0)["price_cup"] = 200;
    auto flow = open(order);
    EXPECT_EQ(go(*flow).kind, Kind::PriceChanged);
    EXPECT_TRUE(flow->isBusy()) << "the sheet stays busy while the user is asked";
    EXPECT_TRUE(salesOfOrders().empty());

    // The second go() on the busy flow is the user's answer to the question. Two units at the new
    // price of 200, with no fee, make the 400 charged.
    EXPECT_EQ(go(*flow, true).kind, Kind::Confirmed);
    EXPECT_EQ(lastParams(kConfirm)["p_use_current_prices"], true);
    EXPECT_EQ(Money::parse(salesOfOrders().at(0)["total_cup"]), Decimal(400));
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(ConfirmFlowTest, ASecondPriceChangeIsAnErrorAndKeepingThePricesEndsTheWait) {
    // The fault answers each confirm call in this test, so the retry with current prices is told
    // again that the price changed. That second answer comes back as Failed instead of another
    // question.
    backend.addFault(QStringLiteral("POST"), rpcPath(kConfirm),
                     Fault::answer(400, Json{{"message", "PRICE_CHANGED"}}));
    const OrderView order = place(0, "2");
    auto flow = open(order);
    EXPECT_EQ(go(*flow).kind, Kind::PriceChanged);
    EXPECT_EQ(go(*flow, true),
              (OrderConfirmOutcome{Kind::Failed, QStringLiteral("El precio cambió. Mira el carrito y "
                                                                "vuelve a intentar.")}));
    EXPECT_FALSE(flow->isBusy());

    EXPECT_EQ(go(*flow).kind, Kind::PriceChanged);
    // Declining frees the flow without calling the server: the count stays at 3, one for each go()
    // above.
    flow->declinePrices();
    EXPECT_FALSE(flow->isBusy());
    EXPECT_EQ(calls(kConfirm), 3);
}

TEST_F(ConfirmFlowTest, AnAnswerLostAfterTheSaleWasMadeIsReadBackNeverSentBlindly) {
    // The server makes the sale but its answer never arrives, so the flow can learn the result
    // only by reading the order back.
    backend.addFault(QStringLiteral("POST"), rpcPath(kConfirm), Fault::committedThenDropped());
    const OrderView order = place(0, "3");
    auto flow = open(order);
    // Taken after open(), so that reads made while opening do not count as the read-back.
    const int reads = orderReads();
    EXPECT_EQ(go(*flow), (OrderConfirmOutcome{Kind::Confirmed, ConfirmFlow::kConfirmed}));
    EXPECT_GT(orderReads(), reads) << "the list was read back";
    EXPECT_EQ(salesOfOrders().size(), 1u);

    backend.clearFaults();
    auto again = open(order);
    EXPECT_EQ(go(*again).kind, Kind::Confirmed);
    EXPECT_EQ(salesOfOrders().size(), 1u) << "one sale, however often it is confirmed";
}

TEST_F(ConfirmFlowTest, ANeverAnsweredConfirmationGivesUpAfterThirtySecondsAndTheOrderStaysPending) {
    // Only one call hangs, which lets the retry at the end succeed without clearing the fault.
    backend.addFault(QStringLiteral("POST"), rpcPath(kConfirm), Fault::hanging(1));
    const OrderView order = place(0, "3");
    auto flow = open(order);
    // Started without waiting, because this same thread has to advance the clock before the call
    // can end.
    auto going = SharedFuture<OrderConfirmOutcome>::start(flow->go());
    // The clock may move only once the call has reached the backend; earlier, the advance could
    // pass before the time limit starts to count.
    ASSERT_TRUE(runUntil([&] { return calls(kConfirm) == 1; }));
    clock.advance(OrdersRepository::kWriteLimit - std::chrono::milliseconds(1));
    // Gives a timeout that fires too early the chance to show before the checks one millisecond
    // short of the limit.
    spinEvents();
    EXPECT_FALSE(going.isReady());
    EXPECT_TRUE(flow->isBusy());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(runUntil([&] { return going.isReady(); }));
    EXPECT_EQ(going.result().kind, Kind::Failed);
    EXPECT_FALSE(flow->isBusy());
    EXPECT_TRUE(salesOfOrders().empty());
    EXPECT_EQ(serverOrder(order.code)["status"], "pending");

    EXPECT_EQ(go(*flow).kind, Kind::Confirmed) << "the user may try again once the status is known";
    EXPECT_EQ(salesOfOrders().size(), 1u);
}

TEST_F(ConfirmFlowTest, ASheetClosedWhileConfirmingStillHasTheListReadAgain) {
    const OrderView order = place(0, "1");
    // The list must be watched and fully loaded before the confirmation; otherwise its first read
    // could be mistaken for the one expected at the end.
    auto watching = container->listen(catalogOrdersProvider, [](const auto&) {});
    loadedOrders();
    backend.addFault(QStringLiteral("POST"), rpcPath(kConfirm), Fault::delayed(2000));
    auto flow = open(order);
    auto going = SharedFuture<OrderConfirmOutcome>::start(flow->go());
    ASSERT_TRUE(runUntil([&] { return calls(kConfirm) == 1; }));
    // Destroys the flow while its call is under way. The running operation must therefore finish
    // without the object, and still cause the list to be read again.
    flow.reset();
    const int reads = orderReads();
    clock.advance(std::chrono::milliseconds(2000));
    ASSERT_TRUE(runUntil([&] { return going.isReady(); }));
    EXPECT_EQ(going.result().kind, Kind::Confirmed);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return orderReads() > reads;
    }));
    EXPECT_EQ(salesOfOrders().size(), 1u);
}

TEST_F(ConfirmFlowTest, ASellerIsRefusedByTheServer) {
    const OrderView order = place(0, "1");
    // The role changes before the flow is opened, so the settings and the confirmation both run as
    // the seller.
    becomeSeller();
    auto flow = open(order);
    EXPECT_EQ(go(*flow),
              (OrderConfirmOutcome{Kind::Failed, QStringLiteral("Esto solo lo puede hacer el dueño o "
                                                                "administrador.")}));
    EXPECT_TRUE(salesOfOrders().empty());
}

} // namespace
} // namespace verallo
