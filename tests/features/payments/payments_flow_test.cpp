/*
 * Checks the flow that holds an administrator's unsaved payment choices, works out the base
 * currency from the chosen methods and writes settings and rates to the server. The choices inside
 * the flow and the configuration stored on the server are separate states: open() copies the
 * stored one in, the setters change the flow's side, and save() sends it back. Tests then call
 * config(), which reads the shop again, to see what the server kept. Faults on the backend and a
 * manual clock bring about refusals, hanging requests and timeouts.
 */
#include "payments_fixture.h"

#include "app/errors/friendly_error.h"
#include "core/async/shared_future.h"
#include "features/payments/data/payments_flow.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

using Kind = WriteOutcome::Kind;

class PaymentsFlowTest : public PaymentsTest {
protected:
    // Held by pointer so that a test can destroy the flow while one of its saves is still running.
    std::unique_ptr<PaymentsFlow> flow;

    PaymentsFlow& open() {
        flow = std::make_unique<PaymentsFlow>(*container);
        // The flow takes its choices from the set-up as stored now, so settings a test needs must
        // be written before open().
        flow->load(config());
        return *flow;
    }
    // Only these methods accepted, in this order.
    void accept(const QStringList& codes) {
        // A list of its own, because setMethod() changes the flow's methods while the loop runs.
        const QStringList accepted = flow->methods();
        for (const QString& code : accepted)
            flow->setMethod(code, false);
        // A method switched on goes to the end of the list, so the order of codes becomes the
        // order of the methods.
        for (const QString& code : codes)
            flow->setMethod(code, true);
    }
    WriteOutcome save() { return await(flow->save()); }
};

} // namespace

TEST_F(PaymentsFlowTest, TheChoicesComeFromTheFirstConfigurationOnly) {
    // The repeated "usd_cash" is dropped and the first one keeps its place.
    settings()["payment_methods"] = Json::array({"usd_cash", "cup_cash", "usd_cash"});
    settings()["usd_rate_mode"] = "manual";
    open();
    EXPECT_TRUE(flow->isLoaded());
    EXPECT_EQ(flow->methods(), (QStringList{"usd_cash", "cup_cash"}));
    EXPECT_EQ(flow->chosenBase(), QStringLiteral("CUP"));
    EXPECT_EQ(flow->usdMode(), QStringLiteral("manual"));

    flow->setMethod(QStringLiteral("eur"), true);
    PaymentConfig later = config();
    later.methods = {QStringLiteral("cup_transfer")};
    later.usdRateMode = QStringLiteral("auto");
    // A second load changes nothing, so a configuration that is refreshed while the administrator
    // is editing cannot wipe out the unsaved "eur".
    flow->load(later);
    EXPECT_EQ(flow->methods(), (QStringList{"usd_cash", "cup_cash", "eur"}));
    EXPECT_EQ(flow->usdMode(), QStringLiteral("manual"));
}

// A peso method makes CUP the base whatever was chosen. Without pesos the choice counts only if a
// method uses that currency: with dollars and euros, choosing EUR gives EUR, but choosing CUP
// falls to USD. The main currency is offered when dollars and euros are both accepted without
// pesos, and the dollar mode when dollars are accepted beside pesos.
TEST_F(PaymentsFlowTest, TheMethodsDecideTheBaseAndWhichSettingsShow) {
    struct Row {
        QStringList methods;
        const char* chosen;
        const char* base;
        bool mainCurrency;
        bool usdMode;
    };
    const Row rows[] = {
        {{"cup_cash", "usd_cash"}, "USD", "CUP", false, true},
        {{"usd_cash", "eur"}, "EUR", "EUR", true, false},
        {{"usd_cash", "eur"}, "USD", "USD", true, false},
        {{"usd_cash", "eur"}, "CUP", "USD", true, false},
        {{"eur"}, "CUP", "EUR", false, false},
        {{"usd_zelle"}, "EUR", "USD", false, false},
    };
    open();
    // The rows share one flow; accept() and chooseBase() replace both inputs each time, so no row
    // depends on the one before.
    for (const Row& row : rows) {
        accept(row.methods);
        flow->chooseBase(QLatin1String(row.chosen));
        EXPECT_EQ(flow->derivedBase(), QLatin1String(row.base)) << row.methods.join(',').toStdString();
        EXPECT_EQ(flow->offersMainCurrency(), row.mainCurrency) << row.methods.join(',').toStdString();
        EXPECT_EQ(flow->offersUsdMode(), row.usdMode) << row.methods.join(',').toStdString();
    }
    accept({QStringLiteral("usd_cash"), QStringLiteral("eur"), QStringLiteral("usd_zelle")});
    // Two dollar methods count as one currency, in the order of first appearance.
    EXPECT_EQ(flow->currencies(), (QStringList{"USD", "EUR"}));
}

TEST_F(PaymentsFlowTest, AMissingRateIsWarnedBeforeAnySaveAndNeverForTheBase) {
    open();
    PaymentConfig saved = config();
    EXPECT_TRUE(flow->missingRates(saved).isEmpty());
    flow->setMethod(QStringLiteral("usd_zelle"), true);
    // The flow's unsaved methods are compared with the saved rates, so the warning appears as soon
    // as a method is switched on.
    EXPECT_EQ(flow->missingRates(saved), QStringList{"USD"});
    flow->setMethod(QStringLiteral("eur"), true);
    EXPECT_EQ(flow->missingRates(saved), (QStringList{"USD", "EUR"}));

    serverRate("USD", 410);
    // A row without a value is no better than no row, so the euro stays in the list below.
    serverRate("EUR", nullptr);
    // serverRate() changes the server alone; the snapshot has to be read again to contain the new
    // rows.
    saved = config();
    EXPECT_EQ(flow->missingRates(saved), QStringList{"EUR"});

    // Only euros: the euro is the base and needs no rate; no dollar method, no dollar warning.
    accept({QStringLiteral("eur")});
    EXPECT_TRUE(flow->missingRates(saved).isEmpty());
}

TEST_F(PaymentsFlowTest, SavingSendsTheDerivedBaseAndChangesWhatTheCheckoutOffers) {
    open();
    EXPECT_EQ(config().checkoutMethods(), (QStringList{"cup_cash", "cup_transfer", "eur"}));

    accept({QStringLiteral("cup_cash"), QStringLiteral("usd_zelle")});
    flow->setUsdMode(QStringLiteral("manual"));
    EXPECT_EQ(save(), (WriteOutcome{Kind::Done, QStringLiteral("Configuración guardada")}));
    EXPECT_EQ(lastParams(QStringLiteral("set_payment_settings")),
              (Json{{"p_business", sstr(business())},
                    {"p_base", "CUP"},
                    {"p_methods", Json::array({"cup_cash", "usd_zelle"})},
                    {"p_usd_mode", "manual"}}));
    // "eur" was not among the methods sent; the checkout adds it because the base is not the euro.
    EXPECT_EQ(config().checkoutMethods(), (QStringList{"cup_cash", "usd_zelle", "eur"}));

    // Dollars and euros without pesos: the chosen base stands and the dollar rate is written by hand.
    accept({QStringLiteral("usd_cash"), QStringLiteral("eur")});
    flow->chooseBase(QStringLiteral("EUR"));
    // This choice is not what gets sent: without a peso method the dollar mode goes out as manual.
    flow->setUsdMode(QStringLiteral("auto"));
    EXPECT_EQ(save().kind, Kind::Done);
    EXPECT_EQ(lastParams(QStringLiteral("set_payment_settings"))["p_base"], "EUR");
    EXPECT_EQ(lastParams(QStringLiteral("set_payment_settings"))["p_usd_mode"], "manual");
    const PaymentConfig euros = config();
    EXPECT_EQ(euros.baseCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(euros.checkoutMethods(), (QStringList{"usd_cash", "eur"}));
    EXPECT_EQ(flow->chosenBase(), QStringLiteral("EUR"));

    // Only dollars: the base follows the methods, not a choice that no longer fits.
    accept({QStringLiteral("usd_cash")});
    EXPECT_EQ(save().kind, Kind::Done);
    // EUR was still the choice before this save; once the save succeeds, the chosen base takes the
    // value that was derived and sent.
    EXPECT_EQ(flow->chosenBase(), QStringLiteral("USD"));
    EXPECT_EQ(config().checkoutMethods(), (QStringList{"usd_cash", "eur"}));
}

// The screen closed while its save ran: the program takes the new set-up at once, not at its next refresh.
TEST_F(PaymentsFlowTest, ASaveWhoseScreenClosedMeanwhileStillReachesTheRestOfTheProgram) {
    open();
    // Stands for another part of the program that is watching the configuration while the screen
    // is open.
    ProviderSubscription shown = container->listen(paymentConfigProvider, [](const auto&) {});
    // The old set-up has to be in place first, so that the last check sees a real change and not a
    // first load.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(paymentConfigProvider).hasValue();
    }));
    accept({QStringLiteral("cup_cash"), QStringLiteral("usd_zelle")});
    // The screen goes while the save waits for the server's answer.
    auto saving = SharedFuture<WriteOutcome>::start(flow->save());
    // If the save had already finished, destroying the flow below would prove nothing about a save
    // under way.
    ASSERT_FALSE(saving.isReady());
    flow.reset();
    // Gone with its screen, the save tells nobody how it ended; it ends all the same.
    await(saving.task());
    // Reads the provider without invalidating it, unlike config(), which would fetch the new
    // set-up by itself and hide a save that told nobody.
    EXPECT_TRUE(runUntil([&] {
        container->flush();
        const std::optional<PaymentConfig> now = container->read(paymentConfigProvider).valueOrNull();
        return now && now->checkoutMethods() == QStringList{"cup_cash", "usd_zelle", "eur"};
    }));
}

// An empty selection has no base currency to derive, so the flow answers Invalid before it makes a
// request.
TEST_F(PaymentsFlowTest, WithoutAMethodNothingIsSent) {
    open();
    accept({});
    EXPECT_EQ(save(), (WriteOutcome{Kind::Invalid, QStringLiteral("Activa al menos un método de pago.")}));
    EXPECT_EQ(calls(QStringLiteral("set_payment_settings")), 0);
}

TEST_F(PaymentsFlowTest, AFailedSaveKeepsTheChoicesForAnotherTry) {
    open();
    accept({QStringLiteral("usd_cash")});
    // The refusal is given once, so the same choices can be saved again further down.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_payment_settings"),
                     Fault::answer(400, Json{{"message", "BASE_CURRENCY_LOCKED"}}, 1));
    const WriteOutcome failed = save();
    EXPECT_EQ(failed.kind, Kind::Failed);
    EXPECT_EQ(failed.message, friendlyError(QStringLiteral("BASE_CURRENCY_LOCKED")));
    EXPECT_FALSE(flow->isSaving());
    EXPECT_EQ(flow->methods(), QStringList{"usd_cash"});
    // The methods alone would give USD, but the chosen base moves only after a save succeeds.
    EXPECT_EQ(flow->chosenBase(), QStringLiteral("CUP"));
    EXPECT_EQ(save().kind, Kind::Done);
    EXPECT_EQ(config().methods, QStringList{"usd_cash"});
}

TEST_F(PaymentsFlowTest, ASaveThatHangsEndsAfterFifteenSeconds) {
    open();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_payment_settings"), Fault::hanging(1));
    auto pending = SharedFuture<WriteOutcome>::start(flow->save());
    // The clock must not move until the request has reached the backend, so that the wait being
    // timed is the one for the server's answer.
    runUntil([this] {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/set_payment_settings")) == 1;
    });
    EXPECT_TRUE(flow->isSaving());
    // Fourteen seconds and then one more test the limit from both sides: still pending at 14,
    // failed at 15.
    clock.advance(14s);
    EXPECT_FALSE(pending.isReady());
    clock.advance(1s);
    runUntil([&] { return pending.isReady(); });
    EXPECT_EQ(pending.result().kind, Kind::Failed);
    EXPECT_FALSE(flow->isSaving());
}

// A rate is written by its own call, without save(). When the call fails, the flow remembers the
// value, and rateToEdit() offers it although the server's row is still empty.
TEST_F(PaymentsFlowTest, ARateIsSavedAtOnceAndAFailedOneIsOfferedAgain) {
    open();
    serverRate("EUR", nullptr);
    const PaymentConfig before = config();
    const RateInfo euro = *before.rateOf(QStringLiteral("EUR"));
    // With no stored value and no failed attempt there is nothing to put in the editor.
    EXPECT_EQ(flow->rateToEdit(euro), std::nullopt);

    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_rate"),
                     Fault::answer(503, Json{{"message", "down"}}, 1));
    EXPECT_EQ(
        await(flow->setRate(QStringLiteral("EUR"), Decimal::parse("480.5"), QStringLiteral("CUP"))).kind,
        Kind::Failed);
    EXPECT_EQ(flow->rateToEdit(euro), Decimal::parse("480.5"));

    // The message shows the rate with a decimal comma and two places, 480,50, while the server is
    // sent the plain "480.5".
    EXPECT_EQ(await(flow->setRate(QStringLiteral("EUR"), Decimal::parse("480.5"), QStringLiteral("CUP"))),
              (WriteOutcome{Kind::Done, QStringLiteral("Tasa guardada: 1 EUR = 480,50 CUP")}));
    EXPECT_EQ(lastParams(QStringLiteral("set_business_rate")),
              (Json{{"p_business", sstr(business())}, {"p_currency", "EUR"}, {"p_value", "480.5"}}));
    const RateInfo saved = *config().rateOf(QStringLiteral("EUR"));
    EXPECT_EQ(saved.value, Decimal::parse("480.5"));
    EXPECT_EQ(saved.mode, QStringLiteral("manual"));
    // After the success, the value offered for editing agrees with the stored one.
    EXPECT_EQ(flow->rateToEdit(saved), Decimal::parse("480.5"));
    EXPECT_FALSE(flow->isSaving());
}

// Of the combinations tried, the one that blocks writing is the dollar in a peso shop with the
// automatic mode. Changing either the mode or the base lifts the block, and the euro can be
// written even while the dollar follows the market.
TEST_F(PaymentsFlowTest, TheDollarCardOffersNoWriteWhileAPesoShopFollowsTheMarket) {
    PaymentConfig config;
    config.rates = {RateInfo{QStringLiteral("USD")}, RateInfo{QStringLiteral("EUR")}};
    EXPECT_FALSE(PaymentsFlow::canWriteRate(config.rates[0], config));
    EXPECT_TRUE(PaymentsFlow::canWriteRate(config.rates[1], config));
    config.usdRateMode = QStringLiteral("manual");
    EXPECT_TRUE(PaymentsFlow::canWriteRate(config.rates[0], config));
    // Back to automatic, so that the base is the single difference from the blocked case above.
    config.usdRateMode = QStringLiteral("auto");
    config.baseCurrency = QStringLiteral("EUR");
    EXPECT_TRUE(PaymentsFlow::canWriteRate(config.rates[0], config));
}

TEST_F(PaymentsFlowTest, ASellerChangesNothingAndTheServerRefusesSellersToo) {
    signInAsSeller();
    open();
    EXPECT_FALSE(flow->isAdmin());
    // A seller's changes are dropped without an error; the refusal comes when something is to be
    // written.
    flow->setMethod(QStringLiteral("usd_cash"), true);
    flow->setUsdMode(QStringLiteral("manual"));
    EXPECT_EQ(flow->methods(), (QStringList{"cup_cash", "cup_transfer"}));
    EXPECT_EQ(flow->usdMode(), QStringLiteral("auto"));
    const QString adminOnly = friendlyError(QStringLiteral("ADMIN_REQUIRED"));
    EXPECT_EQ(save(), (WriteOutcome{Kind::Refused, adminOnly}));
    EXPECT_EQ(await(flow->setRate(QStringLiteral("EUR"), Decimal(480), QStringLiteral("CUP"))),
              (WriteOutcome{Kind::Refused, adminOnly}));
    // Counted before the direct calls below, which do go to the server.
    EXPECT_EQ(calls(QStringLiteral("set_payment_settings")) + calls(QStringLiteral("set_business_rate")), 0);

    // Whatever a seller's program sends, the server says no.
    const Json business = sstr(this->business());
    const std::pair<const char*, Json> writes[] = {
        {"set_payment_settings", Json{{"p_business", business},
                                      {"p_base", "CUP"},
                                      {"p_methods", Json::array({"cup_cash"})},
                                      {"p_usd_mode", "auto"}}},
        {"set_business_rate", Json{{"p_business", business}, {"p_currency", "EUR"}, {"p_value", "480"}}},
        {"set_eur_rate_mode", Json{{"p_business", business}, {"p_mode", "auto"}}},
    };
    for (const auto& [procedure, params] : writes) {
        try {
            await(client->rpc(QLatin1String(procedure), params).timeout(5s));
            // Reached only if the call did not throw. The failure is not fatal, so the remaining
            // procedures are still tried.
            ADD_FAILURE() << procedure << " was accepted from a seller";
        } catch (const PostgrestException& refused) {
            EXPECT_TRUE(refused.message().contains(QStringLiteral("ADMIN_REQUIRED"))) << procedure;
        }
    }
    // The shop never had stored methods, so getting the null fallback back shows that the refused
    // calls wrote nothing.
    EXPECT_EQ(settings().value("payment_methods", Json()), Json());
    EXPECT_TRUE(config().rates.isEmpty());
}
