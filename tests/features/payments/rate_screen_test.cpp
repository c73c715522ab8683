/*
 * Checks the exchange rate screen: who may enter a rate by hand, how fresh and stale rates read,
 * and what happens when the server or the rate service refuses. dollar() puts a rate on the server
 * and copies it into the device's database, open() shows the screen, and saveManual() types a rate
 * and waits for its message. An open screen learns of a later dollar() only once its rate provider
 * is invalidated. Messages have to be closed between saves, because the waits accept any text that
 * is showing.
 */
#include "features/exchange_rates/rates_fixture.h"

#include "app/ui/key_button.h"
#include "core/sync/sync_service.h"
#include "features/exchange_rates/data/rate_refresh.h"
#include "features/payments/data/rate_screen_flow.h"
#include "features/payments/ui/euro_rate_card.h"
#include "features/payments/ui/rate_field.h"
#include "features/payments/ui/rate_screen.h"

#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

using Row = RateScreen::HistoryRow;

class RateScreenTest : public RatesTest {
protected:
    RateScreen& open() {
        show(new RateScreen(*container));
        // The value text is filled even when there is no rate, with a sentence saying so, hence a
        // non-empty text means loaded in both cases.
        settle([this] { return !screen().currentValue().isEmpty(); });
        return screen();
    }
    // The cast is valid only after open() has put a RateScreen into `widget`.
    RateScreen& screen() { return static_cast<RateScreen&>(*widget); }

    // The business's dollar rate on the server, downloaded to this device as a sync pass would.
    void dollar(int value, const char* mode, const QDateTime& fetchedAt) {
        // The named string keeps the characters alive for the c_str() pointer handed over on the
        // next line.
        const std::string at = sstr(fetchedAt.toString(Qt::ISODateWithMs));
        serverRate("USD", value, mode, at.c_str());
        await(refreshRate(*db, *client, business()));
    }
    void press(KeyButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void saveManual(const QString& typed) {
        ASSERT_NE(screen().manualField(), nullptr);
        screen().manualField()->setText(typed);
        press(screen().manualSaveButton());
        // Both conditions are needed: the save must be over and its message visible. A message
        // left from an earlier save would satisfy the second one too early.
        settle([this] { return !screen().flow()->isSaving() && !message().isEmpty(); });
    }
    QString when(const QDateTime& at) {
        return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
};

} // namespace

TEST_F(RateScreenTest, ASellerSeesTheRateTheEuroCardTheRefreshAndTheHistoryButNoManualEntry) {
    // Ten minutes old still counts as up to date; the three-hour-old rate in the next test reads
    // as outdated.
    const QDateTime fetched = clock.now().addSecs(-600);
    dollar(410, "auto", fetched);
    signInAsSeller();
    open();
    EXPECT_EQ(screen().currentValue(), QStringLiteral("410 CUP"));
    EXPECT_EQ(screen().currentCaption(),
              QStringLiteral("Consultada ") + when(fetched) + QStringLiteral("\nActualizada"));
    EXPECT_TRUE(screen().sourceNote().startsWith(QStringLiteral("Fuente: elTOQUE.\n")));
    EXPECT_EQ(screen().manualField(), nullptr);
    EXPECT_FALSE(screen().euroCard()->isHidden());
    EXPECT_TRUE(screen().refreshButton()->isEnabledButton());
    // The history can arrive after the current value that open() waits for, so it gets its own
    // wait.
    settle([this] { return !screen().historyRows().isEmpty(); });
    ASSERT_EQ(screen().historyRows().size(), 1);
    EXPECT_EQ(screen().historyRows()[0].title, QStringLiteral("1 USD = 410 CUP"));
    EXPECT_EQ(screen().historyRows()[0].time, when(fetched));
    EXPECT_EQ(screen().historyRows()[0].source, QStringLiteral("elTOQUE"));
}

TEST_F(RateScreenTest, TheManualEntryIsAnAdministratorsWhileThereIsNoRateOrAManualOne) {
    open();
    EXPECT_EQ(screen().currentValue(), QStringLiteral("Todavía no hay tasa registrada."));
    ASSERT_NE(screen().manualField(), nullptr);
    EXPECT_EQ(screen().manualField()->label(), QStringLiteral("CUP por 1 USD"));

    dollar(410, "auto", clock.now().addSecs(-3 * 3600));
    // dollar() changed the database behind the open screen. Dropping the provider's held value
    // makes it read the new rate.
    container->invalidate(currentRateProvider);
    settle([this] { return screen().currentValue() == QStringLiteral("410 CUP"); });
    // An automatic rate takes the manual entry away even from an administrator and even when it is
    // outdated.
    EXPECT_EQ(screen().manualField(), nullptr);
    EXPECT_TRUE(screen().currentCaption().endsWith(QStringLiteral("\nDesactualizada")));

    dollar(420, "manual", clock.now());
    container->invalidate(currentRateProvider);
    settle([this] { return screen().currentValue() == QStringLiteral("420 CUP"); });
    // The entry returns once the current rate is itself a manual one, so it can be corrected.
    EXPECT_NE(screen().manualField(), nullptr);
    EXPECT_EQ(screen().currentCaption(), QStringLiteral("Tasa manual · guardada ") + when(clock.now()));
    EXPECT_TRUE(screen().sourceNote().startsWith(QStringLiteral("Fuente: escrita a mano")));
}

TEST_F(RateScreenTest, AManualRateIsStoredAtOnceSentAndToldAsKeptHereWhileOffline) {
    open();
    // Zero, a negative number and a word get the same message. Closing it each time makes the next
    // round wait for its own message instead of reading the old one.
    for (const char* typed : {"0", "-410", "cuatro"}) {
        saveManual(QString::fromUtf8(typed));
        EXPECT_EQ(message(), QStringLiteral("Escribe cuántos CUP vale 1 USD, por ejemplo 410.")) << typed;
        closeMessage();
    }
    // The refused values were not queued for sending either.
    EXPECT_TRUE(outbox().isEmpty());

    // The dot groups thousands: "1.410" is 1410, as the parameter sent below confirms, and not
    // 1.41.
    saveManual(QStringLiteral("1.410"));
    EXPECT_EQ(message(), QStringLiteral("Tasa guardada: 1 USD = 1.410 CUP"));
    EXPECT_TRUE(screen().manualField()->text().isEmpty());
    EXPECT_EQ(lastParams(QStringLiteral("set_manual_rate"))["p_cup_per_usd"], "1410");
    settle([this] { return screen().currentValue() == QStringLiteral("1.410 CUP"); });
    EXPECT_EQ(screen().currentValue(), QStringLiteral("1.410 CUP"));
    closeMessage();

    // The server now refuses the rate, yet the save must still succeed on the device: the message
    // says it will be sent later, and 415 becomes the current value without the server's consent.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_manual_rate"),
                     Fault::answer(503, Json{{"message", "down"}}));
    saveManual(QStringLiteral("415"));
    EXPECT_EQ(
        message(),
        QStringLiteral("Tasa guardada en este equipo: 1 USD = 415 CUP. Se enviará cuando haya internet."));
    settle([this] { return screen().currentValue() == QStringLiteral("415 CUP"); });
    EXPECT_EQ(screen().currentValue(), QStringLiteral("415 CUP"));
}

TEST_F(RateScreenTest, ASavedManualRateReachesTheDollarMethodsOfTheCheckout) {
    settings()["payment_methods"] = Json::array({"cup_cash", "usd_cash"});
    // The configuration as the checkout holds it before the rate is written: the dollar has no rate.
    ASSERT_TRUE(config().missingRate(QStringLiteral("usd_cash")));
    open();
    saveManual(QStringLiteral("400"));
    EXPECT_EQ(message(), QStringLiteral("Tasa guardada: 1 USD = 400 CUP"));
    // The provider is read again on each pass because the rate reaches the configuration some time
    // after the message. An empty value while it reloads counts as not ready.
    settle([this] {
        const auto held = container->read(paymentConfigProvider).valueOrNull();
        return held && !held->missingRate(QStringLiteral("usd_cash"));
    });
    const std::optional<PaymentConfig> held = container->read(paymentConfigProvider).valueOrNull();
    ASSERT_TRUE(held.has_value());
    // At 400 CUP per dollar, 1000 CUP comes to 1000 / 400 = 2.5 USD.
    EXPECT_EQ(held->amountIn(QStringLiteral("usd_cash"), Decimal(1000)),
              Decimal::parse(QStringLiteral("2.5")));
}

TEST_F(RateScreenTest, RefreshAsksTheRateServiceAndBringsTheNewRateAndItsHistory) {
    dollar(410, "auto", clock.now().addSecs(-600));
    // The rate service's source now says 415 while the device holds 410, so the new value can only
    // come from the refresh.
    backend.table(QStringLiteral("market_rates")) = Json::array({Json{{"currency", "USD"}, {"value", 415}}});
    open();
    press(screen().refreshButton());
    settle([this] { return screen().currentValue() == QStringLiteral("415 CUP"); });
    EXPECT_EQ(screen().currentValue(), QStringLiteral("415 CUP"));
    // A refresh that works is silent; only the refused one below leaves a message.
    EXPECT_TRUE(message().isEmpty());
    settle([this] { return screen().historyRows().size() == 2; });
    ASSERT_EQ(screen().historyRows().size(), 2);
    // The newest rate comes first in the history.
    EXPECT_EQ(screen().historyRows()[0].title, QStringLiteral("1 USD = 415 CUP"));

    // A refused refresh still reads the rate again, and says the last one is in use.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/v1/exchange-rate/refresh"),
                     Fault::answer(500, Json{{"message", "down"}}));
    press(screen().refreshButton());
    settle([this] { return !message().isEmpty(); });
    EXPECT_EQ(message(), QStringLiteral("No se pudo actualizar ahora. Se usa la última tasa disponible."));
}

TEST_F(RateScreenTest, ARefusedRefreshSaysNothingWhileTheManualEntryShows) {
    open();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/v1/exchange-rate/refresh"),
                     Fault::answer(500, Json{{"message", "down"}}));
    // Calls the flow directly to see its outcome. With no rate stored the manual entry shows, and
    // the refused refresh is then reported as done, where the previous test, with an automatic
    // rate, got a message.
    EXPECT_EQ(await(screen().flow()->refresh()), WriteOutcome{WriteOutcome::Kind::Done});
    // Proves that the request did go out, so the outcome does not come from skipping it.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/v1/exchange-rate/refresh")), 1);
}
