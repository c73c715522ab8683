/*
 * Drives the payments screen with simulated clicks and key presses, and checks what its widgets
 * show and what the backend receives. Tests shape the server's settings, rates and role first,
 * because open() builds the screen from the inherited container and waits until its loader is
 * gone. After that, actions are followed by settle(), which flushes the container and pumps Qt
 * events until a condition holds and the payment configuration is no longer loading. Messages,
 * cards and dialogs are looked up anew when needed, so a check reads the screen as it stands at
 * that moment.
 */
#include "payments_fixture.h"

#include "app/messages/message_bar.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "features/payments/data/payments_flow.h"
#include "features/payments/ui/business_rate_card.h"
#include "features/payments/ui/payment_method_row.h"
#include "features/payments/ui/payments_screen.h"
#include "features/payments/ui/rate_field.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

class PaymentsScreenTest : public PaymentsTest {
protected:
    void TearDown() override {
        // The screen was built on the inherited container, so it has to go before the base class
        // tears its own state down.
        screen.reset();
        // Widgets released with deleteLater() wait for a DeferredDelete event. Asking for that
        // event type delivers the pending ones now, before the base teardown, so none is left over
        // for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PaymentsTest::TearDown();
    }

    // The default width of 480 is below the 760 pixels at which the layout gets a second column,
    // so tests see one column unless they ask for more. The returned reference is good until
    // TearDown() or another open() replaces the screen.
    PaymentsScreen& open(int width = 480) {
        screen = std::make_unique<PaymentsScreen>(*container);
        screen->resize(width, 1400);
        screen->show();
        settle([this] { return !screen->showsLoader(); });
        return *screen;
    }
    // Lets the screen bring itself up to date until `ready` holds.
    void settle(const std::function<bool()>& ready = [] { return true; }) {
        // Each pass flushes the container before it pumps events, then asks `ready` first and the
        // configuration second. With the default `ready` the wait is only for the configuration to
        // finish loading. The result of runUntil() is not passed on, which is why tests repeat an
        // awaited condition as an expectation afterwards.
        runUntil([&] {
            container->flush();
            QCoreApplication::processEvents();
            return ready() && !container->read(paymentConfigProvider).isLoading();
        });
        // One more round delivers events that were posted during the last pass, so widgets are up
        // to date when the test looks at them.
        QCoreApplication::processEvents();
    }

    void click(QAbstractButton* button) {
        // A fatal assertion leaves only this helper, not the test that called it: a null button is
        // reported and the click is skipped.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    BusinessRateCard* card(const QString& currency) {
        // Gives null when the currency has no card. Tests call this again after each change
        // instead of keeping the pointer, so they work whether or not the screen rebuilds its
        // cards.
        for (BusinessRateCard* card : screen->rateCards())
            if (card->currency() == currency)
                return card;
        return nullptr;
    }
    void save() {
        ASSERT_NE(screen->saveButton(), nullptr);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // Waits for the flow to finish saving, beyond the usual wait for the configuration, so
        // that a following check of message() sees the outcome.
        settle([this] { return !screen->flow()->isSaving(); });
    }
    SoftDialog* dialog() {
        SoftDialog* found = nullptr;
        // A dialog that is closing can still be a child of the screen, so it is passed over. If
        // several are open, the last one in findChildren() order is taken; if none turns up before
        // the wait ends, the result is null.
        runUntil([&] {
            for (SoftDialog* candidate : screen->findChildren<SoftDialog*>())
                if (!candidate->isClosing())
                    found = candidate;
            return found != nullptr;
        });
        return found;
    }
    QString message() {
        // An empty string stands both for no message bar manager and for no current message. A
        // test that waits for a second message must therefore close the first or wait for
        // particular text.
        MessageBarManager* bars = MessageBarManager::forContext(screen.get());
        return bars && bars->current() ? bars->current()->text() : QString();
    }

    // Members are destroyed in reverse order, so reduced motion, declared before the screen, is in
    // force for the screen's whole life.
    ScopedReduceMotion still{true};
    std::unique_ptr<PaymentsScreen> screen;
};

} // namespace

TEST_F(PaymentsScreenTest, APesoShopSeesItsMethodsTheDollarRateModeAndItsRates) {
    serverRate("USD", 410, "auto", "2026-12-15T11:00:00Z");
    open();
    EXPECT_EQ(screen->readOnlyNote(), nullptr);
    // With the default settings just the two peso methods are accepted. The method's code is
    // streamed into the failure text, since the loop would otherwise not tell which row was wrong.
    for (const PayMethod& method : payMethods())
        EXPECT_EQ(screen->methodRow(method.code())->isAccepted(),
                  method.code() == QLatin1String("cup_cash") ||
                      method.code() == QLatin1String("cup_transfer"))
            << method.code().toStdString();
    EXPECT_EQ(screen->mainCurrencyChoice(), nullptr);
    ASSERT_NE(screen->usdModeChoice(), nullptr);
    // Segment 0 is the automatic mode and segment 1 the manual one, as the footer texts here and
    // in the next test show.
    EXPECT_EQ(screen->usdModeChoice()->selected(), 0);
    EXPECT_TRUE(screen->usdModeSection()->footer().startsWith(QStringLiteral("Automática: se usa la tasa")));
    EXPECT_TRUE(screen->warnings().isEmpty());

    ASSERT_NE(card(QStringLiteral("USD")), nullptr);
    EXPECT_EQ(card(QStringLiteral("USD"))->title(), QStringLiteral("1 USD = 410 CUP"));
    // The server time is UTC and the card shows local time, so the expected text is converted the
    // same way and the test holds in any time zone. At UTC-5, for example, 11:00 becomes "15/12
    // 06:00".
    const QString fetched = QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC)
                                .toLocalTime()
                                .toString(QStringLiteral("dd/MM HH:mm"));
    EXPECT_EQ(card(QStringLiteral("USD"))->subtitle(), QStringLiteral("Automática · elTOQUE · ") + fetched);
    EXPECT_EQ(card(QStringLiteral("USD"))->writeButton(), nullptr);
    EXPECT_EQ(
        screen->rateNotes(),
        (QStringList{QStringLiteral("La tasa del USD es automática. Para escribirla tú, cambia a «Manual» "
                                    "y guarda."),
                     QStringLiteral("Cada venta guarda las tasas del momento: cambiarlas aquí no modifica "
                                    "comprobantes ni reportes anteriores.")}));
}

TEST_F(PaymentsScreenTest, SwitchesShowWarningsAtOnceAndTheRateButtonFollowsTheSavedMode) {
    // The rate row exists but has no value, which the card must treat as no rate at all.
    serverRate("USD", nullptr, "auto");
    open();
    click(screen->methodRow(QStringLiteral("usd_zelle"))->toggle());
    // The warning comes from the local switch alone: nothing has been saved at this point.
    EXPECT_EQ(screen->warnings(),
              QStringList{QStringLiteral("Falta la tasa de USD: sin ella no aparecerá en tu catálogo")});
    EXPECT_EQ(card(QStringLiteral("USD"))->title(), QStringLiteral("Sin tasa del USD"));
    EXPECT_EQ(card(QStringLiteral("USD"))->subtitle(), QStringLiteral("Escríbela para poder vender en USD"));

    // Only the saved mode counts for the card.
    click(screen->usdModeChoice()->segment(1));
    EXPECT_EQ(screen->flow()->usdMode(), QStringLiteral("manual"));
    EXPECT_TRUE(screen->usdModeSection()->footer().startsWith(QStringLiteral("Manual: tú escribes la tasa")));
    EXPECT_EQ(card(QStringLiteral("USD"))->writeButton(), nullptr);

    save();
    EXPECT_EQ(message(), QStringLiteral("Configuración guardada"));
    // The write button follows the configuration read after the save, which can arrive later than
    // the message. The card is tested for null first because the lambda may run while there is
    // none.
    settle([this] { return card(QStringLiteral("USD")) && card(QStringLiteral("USD"))->writeButton(); });
    ASSERT_NE(card(QStringLiteral("USD"))->writeButton(), nullptr);
    EXPECT_EQ(card(QStringLiteral("USD"))->writeButton()->text(), QStringLiteral("Poner"));
    // The note about the automatic dollar rate is gone; only the one about past sales remains.
    EXPECT_EQ(screen->rateNotes().size(), 1);
    // The switches keep the local choices after the configuration is read again.
    EXPECT_TRUE(screen->methodRow(QStringLiteral("usd_zelle"))->isAccepted());
}

TEST_F(PaymentsScreenTest, DollarsAndEurosWithoutPesosOfferTheMainCurrency) {
    settings()["payment_methods"] = Json::array({"usd_cash", "eur"});
    settings()["base_currency"] = "EUR";
    open();
    ASSERT_NE(screen->mainCurrencyChoice(), nullptr);
    EXPECT_EQ(screen->mainCurrencySegments(), (QStringList{"USD", "EUR"}));
    // The saved base currency is EUR, which is index 1 in the segments USD, EUR.
    EXPECT_EQ(screen->mainCurrencyChoice()->selected(), 1);
    EXPECT_EQ(screen->usdModeChoice(), nullptr);
    click(screen->mainCurrencyChoice()->segment(0));
    // The derived base follows the chosen segment at once, without a save.
    EXPECT_EQ(screen->flow()->derivedBase(), QStringLiteral("USD"));

    // A peso method takes the choice away.
    click(screen->methodRow(QStringLiteral("cup_cash"))->toggle());
    EXPECT_EQ(screen->mainCurrencyChoice(), nullptr);
    EXPECT_NE(screen->usdModeChoice(), nullptr);
}

TEST_F(PaymentsScreenTest, TheRateDialogTakesOnlyAValueAboveZeroAndAFailedSaveOffersItAgain) {
    // A stored rate is enough for a card: no euro method is accepted in the default settings.
    serverRate("EUR", 450);
    open();
    ASSERT_NE(card(QStringLiteral("EUR")), nullptr);
    click(card(QStringLiteral("EUR"))->writeButton());
    SoftDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    auto* field = open->findChild<RateField*>(QStringLiteral("rateField"));
    EXPECT_EQ(field->text(), QStringLiteral("450"));
    EXPECT_EQ(field->label(), QStringLiteral("CUP por 1 EUR"));
    // Zero, a negative number, letters and an empty field must all leave the dialog open. Events
    // are pumped after each press so that a dialog that did accept the value would have begun to
    // close.
    for (const char* typed : {"0", "-5", "abc", ""}) {
        field->setText(QString::fromUtf8(typed));
        QTest::mouseClick(open->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(open->isClosing()) << typed;
    }

    // The last argument limits the fault to one request, so the second save below is answered
    // normally.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_rate"),
                     Fault::answer(503, Json{{"message", "down"}}, 1));
    // The dot groups thousands and the comma marks decimals, so this reads as 1234.5. It comes
    // back in the next dialog without grouping as "1234,5", is sent as "1234.5", and is shown with
    // two decimals as "1.234,50".
    field->setText(QStringLiteral("1.234,5"));
    QTest::mouseClick(open->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
    settle([this] { return !message().isEmpty(); });
    // A count of one also proves that the four rejected values above sent nothing.
    EXPECT_EQ(calls(QStringLiteral("set_business_rate")), 1);
    EXPECT_TRUE(MessageBarManager::forContext(screen.get())->current()->isError());

    // The value typed before comes back in the next dialog, and goes through this time. The first one is
    // gone before the next opens: a new dialog may take the address of the deleted one.
    MessageBarManager::forContext(screen.get())->closeCurrent();
    // QPointer turns null when the dialog is really destroyed, which a plain pointer could not
    // tell.
    const QPointer<SoftDialog> first(open);
    ASSERT_TRUE(runUntil([&] { return first.isNull(); }));
    click(card(QStringLiteral("EUR"))->writeButton());
    SoftDialog* again = dialog();
    ASSERT_NE(again, nullptr);
    auto* second = again->findChild<RateField*>(QStringLiteral("rateField"));
    EXPECT_EQ(second->text(), QStringLiteral("1234,5"));
    // Return in the field confirms the dialog just as its save button does.
    QTest::keyClick(second->edit(), Qt::Key_Return);
    settle([this] { return message().startsWith(QStringLiteral("Tasa guardada")); });
    EXPECT_EQ(message(), QStringLiteral("Tasa guardada: 1 EUR = 1.234,50 CUP"));
    EXPECT_EQ(lastParams(QStringLiteral("set_business_rate")),
              (Json{{"p_business", sstr(business())}, {"p_currency", "EUR"}, {"p_value", "1234.5"}}));
    // The message can appear before the configuration has been read again, so the card's title
    // gets a wait of its own.
    settle([this] { return card(QStringLiteral("EUR"))->title() == QStringLiteral("1 EUR = 1.234,50 CUP"); });
    EXPECT_EQ(card(QStringLiteral("EUR"))->title(), QStringLiteral("1 EUR = 1.234,50 CUP"));
    EXPECT_EQ(card(QStringLiteral("EUR"))->writeButton()->text(), QStringLiteral("Cambiar"));
}

TEST_F(PaymentsScreenTest, AForeignCurrencyAcceptedBeforeItHasARateIsWrittenFromItsCard) {
    // A new shop that takes dollars and euros has no rate of either yet.
    settings()["payment_methods"] = Json::array({"cup_cash", "usd_cash", "eur"});
    // With the automatic mode the dollar card would have no write button, and the loop below
    // expects one on both cards.
    settings()["usd_rate_mode"] = "manual";
    open();
    EXPECT_EQ(screen->warnings(),
              (QStringList{QStringLiteral("Falta la tasa de USD: sin ella no aparecerá en tu catálogo"),
                           QStringLiteral("Falta la tasa de EUR: sin ella no aparecerá en tu catálogo")}));
    for (const QString currency : {QStringLiteral("USD"), QStringLiteral("EUR")}) {
        ASSERT_NE(card(currency), nullptr) << currency.toStdString();
        EXPECT_EQ(card(currency)->title(), QStringLiteral("Sin tasa del ") + currency);
        ASSERT_NE(card(currency)->writeButton(), nullptr) << currency.toStdString();
        EXPECT_EQ(card(currency)->writeButton()->text(), QStringLiteral("Poner"));
    }

    // The euro is written first; the cards keep their places.
    click(card(QStringLiteral("EUR"))->writeButton());
    SoftDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    auto* field = open->findChild<RateField*>(QStringLiteral("rateField"));
    // There is no earlier rate to start from, unlike the euro dialog that opens with "450".
    EXPECT_EQ(field->text(), QString());
    field->setText(QStringLiteral("480"));
    QTest::keyClick(field->edit(), Qt::Key_Return);
    settle([this] { return message().startsWith(QStringLiteral("Tasa guardada")); });
    EXPECT_EQ(message(), QStringLiteral("Tasa guardada: 1 EUR = 480 CUP"));
    settle([this] { return card(QStringLiteral("EUR"))->title() == QStringLiteral("1 EUR = 480 CUP"); });
    EXPECT_EQ(card(QStringLiteral("EUR"))->title(), QStringLiteral("1 EUR = 480 CUP"));
    QStringList order;
    for (BusinessRateCard* each : screen->rateCards())
        order << each->currency();
    EXPECT_EQ(order, (QStringList{QStringLiteral("USD"), QStringLiteral("EUR")}));
    EXPECT_EQ(screen->warnings(),
              QStringList{QStringLiteral("Falta la tasa de USD: sin ella no aparecerá en tu catálogo")});
}

TEST_F(PaymentsScreenTest, APesoOnlyShopNeedsNoRates) {
    open();
    EXPECT_TRUE(screen->rateCards().isEmpty());
    // Fatal on purpose: first() on an empty list is undefined.
    ASSERT_FALSE(screen->rateNotes().isEmpty());
    EXPECT_EQ(screen->rateNotes().first(), QStringLiteral("Tu moneda principal no necesita tasas."));
}

TEST_F(PaymentsScreenTest, ASellerSeesEverythingReadOnly) {
    serverRate("EUR", 450);
    signInAsSeller();
    open();
    ASSERT_NE(screen->readOnlyNote(), nullptr);
    // A seller gets no save button at all, while the switches and the mode choice stay visible but
    // disabled.
    EXPECT_EQ(screen->saveButton(), nullptr);
    for (const PayMethod& method : payMethods())
        EXPECT_FALSE(screen->methodRow(method.code())->toggle()->isEnabled());
    EXPECT_FALSE(screen->usdModeChoice()->isEnabled());
    EXPECT_EQ(card(QStringLiteral("EUR"))->writeButton(), nullptr);
    // This clicks the row rather than its toggle, since a disabled toggle does not by itself prove
    // that the row ignores clicks. The euro method starts out not accepted, so a click that got
    // through would show as accepted.
    QTest::mouseClick(screen->methodRow(QStringLiteral("eur")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(screen->methodRow(QStringLiteral("eur"))->isAccepted());
}

TEST_F(PaymentsScreenTest, TwoColumnsFrom760Pixels) {
    // One pixel below the limit, then on it, then below again: the layout must change in both
    // directions on a live screen, not just when it is built.
    open(759);
    EXPECT_FALSE(screen->isTwoColumns());
    screen->resize(760, 1400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isTwoColumns());
    screen->resize(759, 1400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isTwoColumns());
}
