/*
 * Reads the shop's payment configuration through paymentConfigProvider and checks which source it
 * comes from: the server's answer, the last good copy or the built-in default. read() invalidates
 * the provider first, so a test can change the backend between two reads and see the effect. A
 * successful read also sets the base currency label in Money, which is shared by the whole
 * process.
 */
#include "../products/products_fixture.h"

#include "core/money/money.h"
#include "features/payments/data/payments_providers.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// The payment set-up as the application reads it, over the demo shop's backend.
class PaymentsProviderTest : public ProductsTest {
protected:
    // The label outlives the test, so a USD left here would show up in the money texts of later
    // tests.
    void TearDown() override {
        Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
        ProductsTest::TearDown();
    }
    PaymentConfig read() {
        container->invalidate(paymentConfigProvider);
        return await(container->readFuture(paymentConfigProvider).task());
    }
    Json& settings() { return backend.table(QStringLiteral("businesses"))[0]["settings"]; }
    // Makes the rates call fail with this status; tests call clearFaults() before they set up the
    // next situation.
    void refuseRates(int status, const char* message) {
        backend.addFault("POST", rpcPath(QStringLiteral("business_rates")),
                         Fault::answer(status, Json{{"message", message}}));
    }
};

TEST_F(PaymentsProviderTest, TheShopsSetUpComesFromBusinessRatesAndNamesTheBaseCurrency) {
    settings()["payment_methods"] = Json::array({"cup_cash", "usd_cash"});
    settings()["usd_rate_mode"] = "manual";
    settings()["sellers_can_receive"] = true;
    settings()["base_currency"] = "USD";
    backend.table(QStringLiteral("exchange_rates")) =
        Json::array({Json{{"business_id", sstr(business())},
                          {"currency_code", "EUR"},
                          {"cup_per_unit", 0.92},
                          {"id", "e-1"},
                          {"mode", "manual"},
                          {"source", "manual"},
                          {"fetched_at", "2026-12-15T11:00:00Z"}}});
    const PaymentConfig config = read();
    EXPECT_EQ(config.baseCurrency, QStringLiteral("USD"));
    EXPECT_EQ(config.methods, (QStringList{"cup_cash", "usd_cash"}));
    EXPECT_EQ(config.usdRateMode, QStringLiteral("manual"));
    // No euro mode was stored, so this is the value used for a missing one.
    EXPECT_EQ(config.eurRateMode, QStringLiteral("manual"));
    EXPECT_TRUE(config.sellersCanReceive);
    EXPECT_EQ(config.rateIds(), (std::map<QString, QString>{{"EUR", "e-1"}}));
    EXPECT_EQ(Money::baseCurrencyLabel(), QStringLiteral("USD"));
    // The rates call must be the latest request, and its body holds the business id and nothing
    // else.
    EXPECT_EQ(backend.requests().back().json().dump(), R"({"p_business":")" + sstr(business()) + R"("})");
}

TEST_F(PaymentsProviderTest, OfflineTheLastAnswerServesAndWithoutOneTheDefault) {
    refuseRates(503, "upstream down");
    // Nothing has been read successfully yet, so there is no copy to fall back on.
    EXPECT_EQ(read(), PaymentConfig{});

    backend.clearFaults();
    settings()["payment_methods"] = Json::array({"cup_cash", "eur"});
    // This good read leaves the copy that the next failure falls back on, so the test stops here
    // if it goes wrong.
    ASSERT_EQ(read().methods, (QStringList{"cup_cash", "eur"}));
    refuseRates(503, "upstream down");
    EXPECT_EQ(read().methods, (QStringList{"cup_cash", "eur"}));

    // A lasting refusal is not papered over with the copy.
    backend.clearFaults();
    // The status decides: a 503 is answered from the copy, but a 403 gives the default even though
    // a copy exists.
    refuseRates(403, "NOT_A_MEMBER");
    EXPECT_EQ(read(), PaymentConfig{});

    // Nor is an answer of the wrong shape.
    backend.clearFaults();
    settings()["usd_rate_mode"] = 3;
    EXPECT_EQ(read(), PaymentConfig{});
}

TEST_F(PaymentsProviderTest, WithoutAMembershipTheDefaultStandsAndTheLabelStays) {
    settings()["base_currency"] = "USD";
    read();
    ASSERT_EQ(Money::baseCurrencyLabel(), QStringLiteral("USD"));
    await(client->auth().signOut());
    // Counted after signing out, so the comparison at the end covers just the read that follows.
    const int calls = backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("business_rates")));
    EXPECT_EQ(read(), PaymentConfig{});
    // The default configuration says CUP, but falling back to it without a membership leaves the
    // label from the last good read alone.
    EXPECT_EQ(Money::baseCurrencyLabel(), QStringLiteral("USD"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("business_rates"))), calls);
}

} // namespace
