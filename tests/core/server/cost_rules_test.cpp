/*
 * Takes purchases, new products and exchange-rate changes through the server and checks what they
 * leave in cost, price, stock and cost history. Each test starts from values that SetUp writes
 * straight into the backend's row, acts as Admin, and then reads back what was stored instead of
 * trusting the reply alone. One parameterized test repeats the same purchase over cost methods,
 * buying paths and opening stocks. The last two tests leave purchases aside and move the rates,
 * one by setting them and one through an HTTP refresh.
 */
#include "server_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace verallo::test {
namespace {

class CostRulesTest : public ServerTest {
protected:
    // The demo cola, priced 180: here 10 on hand at a cost of 100.
    void SetUp() override {
        // Runs first, so that the two values below replace what the base fixture sets up and are
        // not overwritten by it.
        ServerTest::SetUp();
        // serverProduct gives access to the backend's own row, so these assignments bypass the
        // procedures: they book no receipt, movement or history entry that a test would have to
        // discount.
        serverProduct(kCola)["cost_cup"] = 100;
        serverProduct(kCola)["stock_quantity"] = 10;
    }

    // Books a single line as a receipt. Each call makes a new p_id, so two receipts in one test
    // never share one.
    Answer receive(const Json& line, Json supplier = nullptr, Json notes = nullptr) {
        return call(Admin, QStringLiteral("receive_goods"),
                    params({{"p_id", newKey()},
                            {"p_items", Json::array({line})},
                            {"p_supplier", std::move(supplier)},
                            {"p_notes", std::move(notes)}}));
    }
    // A null unitCost stands for goods received without a stated cost, and the default null price
    // sends no new selling price.
    Json goods(const char* quantity, Json unitCost, Json price = nullptr) {
        return Json{{"product_id", productId(kCola)},
                    {"quantity", quantity},
                    {"unit_cost_cup", std::move(unitCost)},
                    {"price_cup", std::move(price)}};
    }
    // The other way to buy the same goods: product, quantity and cost go as flat parameters, not
    // as a list of lines. CostMethodTest holds both paths to one cost rule.
    Answer entry(const char* quantity, Json unitCost) {
        return call(Admin, QStringLiteral("register_stock_entry"),
                    params({{"p_product", productId(kCola)},
                            {"p_quantity", quantity},
                            {"p_unit_cost_cup", std::move(unitCost)},
                            {"p_notes", "Compra en la calle"},
                            {"p_idempotency_key", newKey()}}));
    }
    // The product's price and cost kept in their own currencies, as the product form saves them.
    void setFx(int product, const char* priceCurrency, const char* price, const char* costCurrency,
               const char* cost) {
        const Answer answer = call(Admin, QStringLiteral("set_product_fx"),
                                   params({{"p_product", productId(product)},
                                           {"p_price_currency", priceCurrency},
                                           {"p_price_amount", price},
                                           {"p_cost_currency", costCurrency},
                                           {"p_cost_amount", cost}}));
        // ASSERT_TRUE needs a function returning void, and it leaves this helper, not the test
        // that called it: after a refusal the test is marked failed but runs on.
        ASSERT_TRUE(answer.ok) << qPrintable(answer.message);
    }
    // These three read the row anew at each call, so they show the state after the latest
    // procedure. A test that needs an earlier value has to save it first.
    Decimal cost() { return decimalFromJson(serverProduct(kCola)["cost_cup"]); }
    Decimal price() { return decimalFromJson(serverProduct(kCola)["price_cup"]); }
    Decimal stock() { return decimalFromJson(serverProduct(kCola)["stock_quantity"]); }
    // A function that returns a value cannot use ASSERT, so a refusal is recorded and the body is
    // handed back anyway. Check the size before indexing the list.
    Json history() {
        const Answer answer =
            call(Admin, QStringLiteral("product_cost_history"), params({{"p_product", productId(kCola)}}));
        EXPECT_TRUE(answer.ok) << qPrintable(answer.message);
        return answer.body;
    }
    // Overwrites found at each match, so the last matching row wins; this relies on the table
    // keeping movements in the order they were added. With no movement for the cola the result is
    // null.
    Json lastMovement() {
        Json found;
        for (const Json& movement : backend.table(QStringLiteral("inventory_movements")))
            if (movement["product_id"] == productId(kCola))
                found = movement;
        return found;
    }
};

struct CostCase {
    const char* method;
    bool throughEntry;
    // Stock before the purchase as JSON text: the test parses it as a JSON value for the row and
    // as a Decimal for the expected sum.
    const char* onHand;
    // Cost after 10 more are bought at 150, as text so that 129.41 is parsed as a decimal without
    // passing through a double.
    const char* expected;
};

// GoogleTest finds this function through the argument's type and uses it to describe a failing
// case; without it the struct would print as raw bytes.
void PrintTo(const CostCase& c, std::ostream* out) {
    *out << c.method << (c.throughEntry ? " entry" : " receipt") << " with " << c.onHand << " on hand";
}

class CostMethodTest : public CostRulesTest, public ::testing::WithParamInterface<CostCase> {};

// 10 on hand at 100, then 10 bought at 150: the last cost is 150, the average 125; with nothing on hand
// both are what was paid.
TEST_P(CostMethodTest, APurchaseSetsTheCostByTheShopsMethod) {
    const CostCase& c = GetParam();
    // Set before the purchase, which is costed by the method in force when it is booked.
    ASSERT_TRUE(call(Admin, QStringLiteral("set_cost_method"), params({{"p_method", c.method}})).ok);
    // Replaces the 10 from SetUp. Parsing stores the number 7 for "7", where assigning the text
    // itself would store a string.
    serverProduct(kCola)["stock_quantity"] = Json::parse(c.onHand);
    const Answer answer = c.throughEntry ? entry("10", "150") : receive(goods("10", "150"));
    ASSERT_TRUE(answer.ok) << qPrintable(answer.message);
    EXPECT_EQ(cost(), Decimal::parse(c.expected));
    // The cost method must not touch the quantity: 7 on hand becomes 17 either way.
    EXPECT_EQ(stock(), Decimal::parse(c.onHand) + Decimal(10));
}

// The average weighs each cost by its quantity: (10 × 100 + 10 × 150) / 20 is 125. With 0 on hand
// the old cost has no weight and 1500 / 10 gives the 150 paid; with 7 on hand it is 2200 / 17.
INSTANTIATE_TEST_SUITE_P(Methods, CostMethodTest,
                         ::testing::Values(CostCase{"last", false, "10", "150"},
                                           CostCase{"average", false, "10", "125"},
                                           CostCase{"last", true, "10", "150"},
                                           CostCase{"average", true, "10", "125"},
                                           CostCase{"average", false, "0", "150"},
                                           // 7 at 100 and 10 at 150: 129.411764... to cents.
                                           CostCase{"average", true, "7", "129.41"}),
                         [](const ::testing::TestParamInfo<CostCase>& info) {
                             // Test names must be unique in the suite and keep to letters, digits
                             // and underscores. Method, path and stock together tell the cases
                             // apart, as in averageEntryWith7.
                             return std::string(info.param.method) +
                                    (info.param.throughEntry ? "Entry" : "Receipt") + "With" +
                                    (std::string(info.param.onHand) == "0" ? "Nothing" : info.param.onHand);
                         });

TEST_F(CostRulesTest, AReceiptJoinsTheCostHistoryNewestFirst) {
    ASSERT_TRUE(receive(goods("12", "140"), "Mayorista El Puerto").ok);
    // A day between the receipts gives them different times, so newest first has one right answer.
    clock.advance(std::chrono::hours(24));
    Json dollars = goods("6", "150");
    dollars["cost_currency"] = "USD";
    dollars["cost_amount"] = "0.5";
    ASSERT_TRUE(receive(dollars).ok);

    const Json list = history();
    // The indexes below need two rows. The check asks for at least two, which leaves room for
    // costs recorded before this test.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(decimalFromJson(list[0]["unit_cost_cup"]), Decimal(150));
    EXPECT_EQ(decimalFromJson(list[0]["quantity"]), Decimal(6));
    EXPECT_EQ(list[0]["cost_currency"], "USD");
    EXPECT_EQ(decimalFromJson(list[0]["cost_amount"]), Decimal::parse("0.5"));
    EXPECT_EQ(list[0]["source"], "receipt");
    EXPECT_EQ(decimalFromJson(list[1]["unit_cost_cup"]), Decimal(140));
    EXPECT_EQ(list[1]["supplier"], "Mayorista El Puerto");
    // 140 to 150 is +7.1 %.
    EXPECT_EQ(decimalFromJson(list[0]["pct_change_vs_previous"]), Decimal::parse("7.1"));
}

TEST_F(CostRulesTest, AReceiptWithoutACostLeavesCostAndHistoryAlone) {
    // The cola may already have costs on record, so the count is compared with itself and not with
    // zero.
    const size_t before = history().size();
    ASSERT_TRUE(receive(goods("5", nullptr)).ok);
    EXPECT_EQ(cost(), Decimal(100));
    EXPECT_EQ(history().size(), before);
    EXPECT_EQ(stock(), Decimal(15));
}

TEST_F(CostRulesTest, ReceiptMovementsNameTheirAuthorAndNote) {
    // The note goes in with spaces around it and is expected back without them, so the server has
    // to trim it.
    ASSERT_TRUE(receive(goods("5", "100"), nullptr, "  Factura 123 ").ok);
    const Json movement = lastMovement();
    EXPECT_EQ(movement["movement_type"], "entry");
    EXPECT_EQ(movement["created_by"], sstr(shop.userId));
    EXPECT_EQ(movement["notes"], "Factura 123");
}

TEST_F(CostRulesTest, ANewProductStartsItsStockAndCostHistory) {
    const Json given = newProduct();
    const std::string id = given["p_id"];
    const Answer answer = call(Admin, QStringLiteral("create_product"), given);
    ASSERT_TRUE(answer.ok) << qPrintable(answer.message);
    const std::vector<Json> movements =
        await(clients[Admin]
                  ->from(QStringLiteral("inventory_movements"))
                  .select(QStringLiteral("movement_type,quantity_delta,stock_after,created_by"))
                  .eq(QStringLiteral("product_id"), id));
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0]["movement_type"], "initial");
    EXPECT_EQ(decimalFromJson(movements[0]["quantity_delta"]), Decimal(6));
    EXPECT_EQ(decimalFromJson(movements[0]["stock_after"]), Decimal(6));
    EXPECT_EQ(movements[0]["created_by"], sstr(shop.userId));

    const Answer costs = call(Admin, QStringLiteral("product_cost_history"), params({{"p_product", id}}));
    ASSERT_TRUE(costs.ok);
    ASSERT_EQ(costs.body.size(), 1u);
    EXPECT_EQ(costs.body[0]["source"], "initial");
    EXPECT_EQ(decimalFromJson(costs.body[0]["unit_cost_cup"]), Decimal(80));
}

// A product priced in dollars follows the dollar: 2.5 USD at 365.5 is 913.75, the price in whole pesos
// (914) and the cost in cents.
TEST_F(CostRulesTest, ARateChangeRepricesWhatIsPricedInThatCurrency) {
    // The two products follow different currencies, so each rate change below has one price to
    // move and one to leave alone.
    setFx(kCola, "USD", "2.5", "USD", "2.5");
    setFx(kWater, "EUR", "2", "CUP", "90");
    // Saved after setFx, which may itself reprice the water; the comparison then shows the effect
    // of the dollar rate alone.
    const Decimal waterPrice = decimalFromJson(serverProduct(kWater)["price_cup"]);
    const Decimal waterCost = decimalFromJson(serverProduct(kWater)["cost_cup"]);

    ASSERT_TRUE(call(Admin, QStringLiteral("set_manual_rate"),
                     params({{"p_cup_per_usd", "365.5"}, {"p_id", newKey()}, {"p_effective_at", now()}}))
                    .ok);
    EXPECT_EQ(price(), Decimal(914));
    EXPECT_EQ(cost(), Decimal::parse("913.75"));
    EXPECT_EQ(decimalFromJson(serverProduct(kWater)["price_cup"]), waterPrice)
        << "a euro price moved with the dollar";

    // The euro rate moves the euro price, never a cost kept in pesos.
    ASSERT_TRUE(
        call(Admin, QStringLiteral("set_business_rate"), params({{"p_currency", "EUR"}, {"p_value", "460"}}))
            .ok);
    EXPECT_EQ(decimalFromJson(serverProduct(kWater)["price_cup"]), Decimal(920));
    EXPECT_EQ(decimalFromJson(serverProduct(kWater)["cost_cup"]), waterCost);
    EXPECT_EQ(price(), Decimal(914));
}

TEST_F(CostRulesTest, TheAutomaticRateRepricesToo) {
    // At 1 USD the expected price is the rate itself, while the cost in CUP has no rate to follow
    // and must stay at 100.
    setFx(kCola, "USD", "1", "CUP", "100");
    // The market's dollar of the demo is 415.
    const QByteArray token = clients[Admin]->auth().currentSession()->accessToken.toUtf8();
    // The refresh is an HTTP address and not a procedure, so call does not fit and the request
    // carries Admin's session token itself.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(backend.url() + QStringLiteral("/v1/exchange-rate/refresh")));
    request.setRawHeader("authorization", "Bearer " + token);
    // The caller owns the reply. Declared after network, it is destroyed first; the other way
    // round the manager would delete its child reply and leave this pointer dangling.
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray()));
    // The request is asynchronous, so the price may be read only once the reply has finished.
    ASSERT_TRUE(runUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(price(), Decimal(415));
    EXPECT_EQ(cost(), Decimal(100));
}

} // namespace
} // namespace verallo::test
