/*
 * Drives the euro rate card as a user would, with mouse clicks and typed text, and checks both
 * what the card shows and which calls reach the backend. Stored settings, rates and the signed-in
 * role are put in place before open(), and the test that changes the settings later invalidates
 * paymentConfigProvider so that the card reads them again. The click helpers wait until the card's
 * flow is no longer busy, so the expectations after them look at a finished write.
 */
#include "features/exchange_rates/rates_fixture.h"

#include "app/errors/friendly_error.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "features/payments/data/euro_rate_flow.h"
#include "features/payments/ui/euro_rate_card.h"
#include "features/payments/ui/rate_field.h"

#include <QAbstractButton>
#include <QTest>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class EuroRateCardTest : public RatesTest {
protected:
    EuroRateCard& open() { return show(new EuroRateCard(*container)); }
    // The cast is unchecked, so this holds only while widget is the card that open() made; after
    // widget.reset() open() must run again first.
    EuroRateCard& card() { return static_cast<EuroRateCard&>(*widget); }

    void chooseMode(int segment) {
        // A failed assertion leaves just this helper, before the null pointer is used, and the
        // calling test goes on with its next line.
        ASSERT_NE(card().modeChoice(), nullptr);
        QTest::mouseClick(card().modeChoice()->segment(segment), Qt::LeftButton);
        settle([this] { return !card().flow()->isBusy(); });
    }
    void type(const QString& text) {
        ASSERT_NE(card().field(), nullptr);
        card().field()->setText(text);
    }
    void pressSave() {
        ASSERT_NE(card().saveButton(), nullptr);
        QTest::mouseClick(card().saveButton(), Qt::LeftButton);
        settle([this] { return !card().flow()->isBusy(); });
    }
    // The card shows local time, so the UTC text is converted before comparing and the tests pass
    // in any time zone: 11:00Z on 15 December becomes "15/12 11:00" under UTC and "15/12 06:00"
    // five hours west of it.
    static QString at(const char* iso) {
        return QDateTime::fromString(QLatin1String(iso), Qt::ISODate)
            .toLocalTime()
            .toString(QStringLiteral("dd/MM HH:mm"));
    }
};

} // namespace

TEST_F(EuroRateCardTest, AnEuroShopSeesNoCardWhateverTheRole) {
    settings()["payment_methods"] = Json::array({"eur"});
    settings()["base_currency"] = "EUR";
    open();
    EXPECT_TRUE(card().isHidden());
    // The administrator's card is destroyed before the role changes, so the second card is built
    // for the seller from the start.
    widget.reset();
    signInAsSeller();
    open();
    EXPECT_TRUE(card().isHidden());
}

TEST_F(EuroRateCardTest, AnAdministratorTurnsTheAutomaticRateManualAndWritesIt) {
    settings()["eur_rate_mode"] = "auto";
    serverRate("EUR", 455, "auto", "2026-12-15T11:00:00Z");
    open();
    EXPECT_FALSE(card().isHidden());
    EXPECT_EQ(card().valueText(), QStringLiteral("455 CUP"));
    EXPECT_EQ(card().sourceText(), QStringLiteral("Fuente: elTOQUE · ") + at("2026-12-15T11:00:00Z"));
    ASSERT_NE(card().modeChoice(), nullptr);
    // Segment 0 is the automatic mode and segment 1 the manual one; in automatic mode there is no
    // field to type a rate into.
    EXPECT_EQ(card().modeChoice()->selected(), 0);
    EXPECT_EQ(card().field(), nullptr);

    chooseMode(1);
    EXPECT_EQ(lastParams(QStringLiteral("set_eur_rate_mode")),
              (Json{{"p_business", sstr(business())}, {"p_mode", "manual"}}));
    EXPECT_EQ(message(), QStringLiteral("Tasa del euro manual"));
    // The outcome message can come before the card has rebuilt itself for the manual mode, so the
    // test waits for the field before using it.
    settle([this] { return card().field() != nullptr; });
    ASSERT_NE(card().field(), nullptr);
    EXPECT_EQ(card().field()->label(), QStringLiteral("CUP por 1 EUR"));
    EXPECT_EQ(card().saveButton()->spec().label, QStringLiteral("Guardar tasa del euro"));

    // Closing the mode message first means that the text checked below can only come from the
    // save.
    closeMessage();
    type(QStringLiteral("480"));
    pressSave();
    EXPECT_EQ(lastParams(QStringLiteral("set_business_rate")),
              (Json{{"p_business", sstr(business())}, {"p_currency", "EUR"}, {"p_value", "480"}}));
    EXPECT_EQ(message(), QStringLiteral("Tasa guardada: 1 EUR = 480 CUP"));
    EXPECT_TRUE(card().field()->text().isEmpty());
    settle([this] { return card().valueText() == QStringLiteral("480 CUP"); });
    EXPECT_TRUE(card().sourceText().startsWith(QStringLiteral("Fuente: manual · ")));
}

TEST_F(EuroRateCardTest, AValueThatIsNotARateIsRefusedNamingTheBaseCurrency) {
    // No euro mode is stored here, which reads as manual, so the field and the button are there at
    // once.
    open();
    for (const char* typed : {"0", "-3", "ochenta"}) {
        closeMessage();
        type(QString::fromUtf8(typed));
        pressSave();
        EXPECT_EQ(message(), QStringLiteral("Escribe cuántos pesos vale 1 euro, por ejemplo 480.")) << typed;
        // Refused text stays in the field to be corrected, whereas a saved rate empties it.
        EXPECT_EQ(card().field()->text(), QString::fromUtf8(typed));
    }
    EXPECT_EQ(calls(QStringLiteral("set_business_rate")), 0);

    settings()["payment_methods"] = Json::array({"usd_cash", "eur"});
    settings()["base_currency"] = "USD";
    container->invalidate(paymentConfigProvider);
    settle([this] { return card().field()->label() == QStringLiteral("USD por 1 EUR"); });
    // Calling the flow directly checks its wording for another base: the currency code replaces
    // "pesos" and the example of 480, which suits pesos, is dropped.
    EXPECT_EQ(await(card().flow()->save(QStringLiteral("0"))).message,
              QStringLiteral("Escribe cuántos USD vale 1 euro."));
}

TEST_F(EuroRateCardTest, AFailedSaveKeepsTheTypedRate) {
    open();
    // The last argument limits the fault to one request, so the second press below gets through.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_rate"),
                     Fault::answer(503, Json{{"message", "down"}}, 1));
    // The dot groups thousands and the comma marks decimals, so this text is sent as 1480.5.
    type(QStringLiteral("1.480,5"));
    pressSave();
    EXPECT_TRUE(messageIsError());
    EXPECT_EQ(card().field()->text(), QStringLiteral("1.480,5"));
    EXPECT_EQ(card().valueText(), QStringLiteral("—"));

    closeMessage();
    // Nothing is typed again: the second save takes the text that the failed one left in the
    // field.
    pressSave();
    EXPECT_EQ(lastParams(QStringLiteral("set_business_rate"))["p_value"], "1480.5");
    EXPECT_TRUE(card().field()->text().isEmpty());
}

TEST_F(EuroRateCardTest, WhileAWriteRunsTheButtonWaitsAndTheModeStays) {
    open();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_rate"), Fault::hanging(1));
    type(QStringLiteral("480"));
    // A bare click, because pressSave() would wait for the flow to be idle and the request hangs.
    QTest::mouseClick(card().saveButton(), Qt::LeftButton);
    settle([this] {
        return card().flow()->isBusy() && card().saveButton()->spec().label == QStringLiteral("Guardando…");
    });
    EXPECT_EQ(card().saveButton()->spec().label, QStringLiteral("Guardando…"));
    EXPECT_FALSE(card().saveButton()->isEnabledButton());
    EXPECT_FALSE(card().modeChoice()->isEnabled());
    // A mode change asked for during a write gives back an empty outcome and, as the count of
    // calls below confirms, sends nothing.
    EXPECT_EQ(await(card().flow()->setMode(QStringLiteral("auto"))), WriteOutcome{});

    // The test clock passes the limit of fifteen seconds, which ends the hanging write as an error
    // and gives the button its usual label back.
    clock.advance(15s);
    settle([this] { return !card().flow()->isBusy(); });
    EXPECT_TRUE(messageIsError());
    EXPECT_EQ(calls(QStringLiteral("set_eur_rate_mode")), 0);
    EXPECT_EQ(card().saveButton()->spec().label, QStringLiteral("Guardar tasa del euro"));
}

TEST_F(EuroRateCardTest, ASellerSeesOnlyTheValueAndWhereItComesFrom) {
    // The row has a time but no value, so the card shows a dash and says there is no rate yet,
    // still with the time.
    serverRate("EUR", nullptr, "manual", "2026-12-14T08:30:00Z");
    signInAsSeller();
    open();
    EXPECT_EQ(card().valueText(), QStringLiteral("—"));
    EXPECT_EQ(card().sourceText(), QStringLiteral("Sin tasa todavía · ") + at("2026-12-14T08:30:00Z"));
    EXPECT_EQ(card().modeChoice(), nullptr);
    EXPECT_EQ(card().field(), nullptr);
    EXPECT_EQ(card().saveButton(), nullptr);
    // Hiding the controls is not the sole barrier: the flow itself refuses a seller before any
    // request is made.
    EXPECT_EQ(await(card().flow()->setMode(QStringLiteral("auto"))),
              (WriteOutcome{WriteOutcome::Kind::Refused, friendlyError(QStringLiteral("ADMIN_REQUIRED"))}));
    EXPECT_EQ(calls(QStringLiteral("set_eur_rate_mode")), 0);
}
