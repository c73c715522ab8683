/*
 * Tests paying and editing salaries at three levels: the forms as plain values, the flow that
 * turns them into pay_salary and set_salary calls, and the widgets above it. A flow test reads a
 * status row, makes a form from it, changes its texts and hands it back, then looks at the
 * outcome, the parameters sent and the fake server's rows. A payment's id stays in the device
 * database until the server accepts the payment, so consecutive payments in one test are linked
 * through it. Widget tests must create and show the section before they use its cards or dialogs.
 */
#include "app/theme/app_colors.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "app/ui/verallo_loader.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"
#include "features/team/ui/reminder_tips.h"
#include "features/team/ui/salary_dialogs.h"
#include "features/team/ui/salary_history_sheet.h"
#include "features/team/ui/salary_section.h"
#include "salary_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// Adds the flow and, only where a test asks for it, the section widget. Both are built on the
// container, which sets the order of set-up and tear-down.
class SalarySectionTest : public SalaryTest {
protected:
    std::unique_ptr<SalarySectionFlow> flow;
    std::unique_ptr<SalarySection> section;

    void SetUp() override {
        SalaryTest::SetUp();
        // Made after the base SetUp, which replaces the container; a flow made earlier would be
        // tied to the disposed one.
        flow = std::make_unique<SalarySectionFlow>(*container);
    }
    void TearDown() override {
        // The widget and the flow go before the base TearDown takes the container apart.
        section.reset();
        flow.reset();
        SalaryTest::TearDown();
    }

    SalaryStatus rowOf(const QString& user) {
        // Invalidating first forces a new read from the server, so a row asked for after a payment
        // shows the moved pay day and not the earlier value.
        container->invalidate(salaryStatusProvider);
        const AsyncValue<QList<SalaryStatus>> status = loaded(salaryStatusProvider);
        for (const SalaryStatus& row : status.valueOrNull().value_or(QList<SalaryStatus>{}))
            if (row.userId == user)
                return row;
        // This fails the test but does not stop it; the caller goes on with an empty row.
        ADD_FAILURE() << "no status row for " << sstr(user);
        return {};
    }
    // Builds the form from a freshly read row. If the flow gives none, the test is marked as
    // failed and a blank CUP form stands in, so the caller never dereferences an empty optional.
    SalaryPayForm payForm(const QString& user) {
        membership();
        std::optional<SalaryPayForm> form = await(flow->payForm(rowOf(user)));
        EXPECT_TRUE(form.has_value());
        return form.value_or(SalaryPayForm(SalaryStatus{}, u("CUP"), std::nullopt));
    }
    SalaryWriteOutcome pay(const SalaryPayForm& form) { return await(flow->pay(form)); }
    // The stored id belongs to one business and one member; this reads only the seller's.
    std::optional<QString> pendingId() {
        return await(kv::salaryPendingPayment(shop.businessId, sellerId).read(*db));
    }
    void openSection() {
        membership();
        section = std::make_unique<SalarySection>(*container);
        section->resize(440, 900);
        section->show();
        // An ASSERT in a helper leaves only the helper, so after a timeout the calling test still
        // goes on.
        ASSERT_TRUE(waitFor([&] { return !section->cards().isEmpty(); }));
        settleLayouts();
    }
};

} // namespace

TEST_F(SalarySectionTest, APaymentSendsItsParametersAndTheServerMovesThePayDay) {
    giveSalary(sellerId, 9000, "CUP", "weekly", 0);
    // Ten percent of the 1500 sale is 150 CUP of commission, which makes the total 9000 + 150 =
    // 9150.
    setMemberCommission(backend, shop.businessId, sellerId, 10);
    sale(sellerId, 1500);
    SalaryPayForm form = payForm(sellerId);
    EXPECT_TRUE(form.offersCommission());
    EXPECT_TRUE(form.includesCommission());
    EXPECT_EQ(form.totalText(), u("9.150"));
    EXPECT_EQ(form.infoText(), u("Salario 9.000 CUP + comisión 150 CUP = 9.150 CUP"));
    // Salary and commission are both in CUP, so there is no rate to show.
    EXPECT_EQ(form.rateLine(), QString());

    const SalaryWriteOutcome outcome = pay(form);
    ASSERT_EQ(outcome.kind, SalaryWriteOutcome::Kind::Saved) << qPrintable(outcome.message);
    const QDate next = today().addDays(7);
    EXPECT_EQ(outcome.message,
              u("Pago de 9.150 CUP guardado. Próximo pago: ") + spanishWeekdayShortDay(next) + u("."));
    const Json sent = lastParams("pay_salary");
    // The count catches a parameter added by mistake, which the checks by name below would not
    // notice.
    EXPECT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent["p_business"], sstr(shop.businessId));
    EXPECT_TRUE(sent["p_id"].is_string() && !sent["p_id"].get<std::string>().empty());
    EXPECT_EQ(sent["p_user"], sstr(sellerId));
    // The salary goes alone, without the 150 of commission; the flag tells the server to add it.
    EXPECT_EQ(sent["p_amount"], Json(9000));
    EXPECT_EQ(sent["p_currency"], "CUP");
    EXPECT_EQ(sent["p_note"], "");
    EXPECT_EQ(sent["p_include_commission"], true);
    EXPECT_TRUE(sent["p_total"].is_null()) << "the server adds up a total nobody wrote";
    EXPECT_EQ(pendingId(), std::nullopt) << "an accepted payment's id is released";
    EXPECT_EQ(rowOf(sellerId).nextPayDate, next.toString(Qt::ISODate));
    // The payment included the commission, so none of the 150 is owed any more.
    EXPECT_EQ(rowOf(sellerId).owedCommissionCup, Decimal(0));
}

TEST_F(SalarySectionTest, ALostAnswerPaidAgainAfterLeavingTheScreenIsRecordedOnce) {
    giveSalary(sellerId, 9000, "CUP", "weekly", 0);
    // Every answer is lost (the client may send a dropped call again by itself, with the same id).
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("pay_salary")),
                     Fault::committedThenDropped());
    // The server has written the payment, yet the client sees a failure. From here only the kept
    // id can tell a retry from a second payment.
    const SalaryWriteOutcome lost = pay(payForm(sellerId));
    EXPECT_EQ(lost.kind, SalaryWriteOutcome::Kind::Failed);
    ASSERT_TRUE(pendingId().has_value()) << "kept on the device, not only on the screen";
    const Json first = lastParams("pay_salary");
    backend.clearFaults();

    // The screen is left and opened again: the same id goes, and the server answers the first payment.
    flow = std::make_unique<SalarySectionFlow>(*container);
    // The new flow has no memory of the first attempt, so the matching id can only come from the
    // device database.
    const SalaryWriteOutcome again = pay(payForm(sellerId));
    EXPECT_EQ(again.kind, SalaryWriteOutcome::Kind::Saved) << qPrintable(again.message);
    EXPECT_EQ(lastParams("pay_salary")["p_id"], first["p_id"]);
    // The retry reported success without adding a row, because the server recognised the id.
    EXPECT_EQ(rows("salary_payments"), 1);
    EXPECT_EQ(pendingId(), std::nullopt);

    // The next payment is a new one.
    EXPECT_EQ(pay(payForm(sellerId)).kind, SalaryWriteOutcome::Kind::Saved);
    // The accepted retry released the id, so this payment draws a new one and adds the second row.
    EXPECT_NE(lastParams("pay_salary")["p_id"], first["p_id"]);
    EXPECT_EQ(rows("salary_payments"), 2);
}

TEST_F(SalarySectionTest, TwoQuickAttemptsCarryTheSameId) {
    giveSalary(sellerId, 9000, "CUP", "weekly", 0);
    const SalaryPayForm form = payForm(sellerId);
    // Both attempts start before either is awaited. If the first were finished first, its id would
    // be released and the second would rightly count as a new payment.
    auto first = SharedFuture<SalaryWriteOutcome>::start(flow->pay(form));
    auto second = SharedFuture<SalaryWriteOutcome>::start(flow->pay(form));
    ASSERT_TRUE(waitFor([&] { return first.isReady() && second.isReady(); }));
    std::set<std::string> ids;
    for (const LoggedRequest& request : backend.requests())
        if (request.path == rpcPath(QStringLiteral("pay_salary")))
            ids.insert(request.json()["p_id"].get<std::string>());
    // A set keeps each id once, so this holds whether the second attempt sent a request of its own
    // or shared the first one's.
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(rows("salary_payments"), 1);
}

TEST_F(SalarySectionTest, TypedAmountsAreReadInSpanishZeroIsPaidAndTheRestRefused) {
    giveSalary(sellerId, 9000, "CUP", "weekly", 0);
    // An empty sentAmount means the form must be refused before any call. An empty sentTotal
    // beside a sentAmount means p_total must go as null.
    struct Case {
        const char* salary;
        std::optional<const char*> total;
        std::optional<Json> sentAmount;
        std::optional<Json> sentTotal;
    };
    // The dot groups thousands and the comma starts the decimals, so "1.234,50" is sent as 1234.5.
    // Zero is a valid salary; a negative or unreadable number in either field is refused.
    const Case cases[] = {
        {"1.234,50", std::nullopt, Json::parse("1234.5"), std::nullopt},
        {"0", std::nullopt, Json(0), std::nullopt},
        {"9000", "9.500", Json(9000), Json(9500)},
        {"-5", std::nullopt, std::nullopt, std::nullopt},
        {"mucho", std::nullopt, std::nullopt, std::nullopt},
        {"9000", "abc", std::nullopt, std::nullopt},
        {"9000", "-1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.salary);
        // A new form for each case, because a total written by hand would stay in the form and
        // carry over to the next one.
        SalaryPayForm form = payForm(sellerId);
        form.setSalaryText(u(c.salary));
        if (c.total)
            form.setTotalText(u(*c.total));
        const int before = calls("pay_salary");
        const SalaryWriteOutcome outcome = pay(form);
        if (!c.sentAmount) {
            EXPECT_EQ(outcome.kind, SalaryWriteOutcome::Kind::Invalid);
            EXPECT_EQ(outcome.message, u("Escribe cuánto le pagas, con números."));
            // The refusal happens on the device: the server has received no further call.
            EXPECT_EQ(calls("pay_salary"), before);
            continue;
        }
        ASSERT_EQ(outcome.kind, SalaryWriteOutcome::Kind::Saved) << qPrintable(outcome.message);
        EXPECT_EQ(lastParams("pay_salary")["p_amount"], *c.sentAmount);
        // A total nobody typed must arrive as JSON null, which is what an empty Json stands for.
        EXPECT_EQ(lastParams("pay_salary")["p_total"], c.sentTotal.value_or(Json()));
    }
}

TEST(SalaryPayFormTest, TheTotalFollowsTheSalaryAndTheSwitchUntilWrittenByHand) {
    SalaryStatus row;
    row.userId = QStringLiteral("u-1");
    row.name = QStringLiteral("Luis");
    row.payEvery = QStringLiteral("monthly");
    row.salaryAmount = Decimal(9000);
    row.owedCommissionCup = Decimal(500);
    SalaryPayForm form(row, QStringLiteral("CUP"), std::nullopt);
    // The total starts as salary plus owed commission: 9000 + 500.
    EXPECT_EQ(form.totalText(), u("9.500"));
    form.setSalaryText(QStringLiteral("10.000"));
    EXPECT_EQ(form.totalText(), u("10.500"));
    form.setIncludeCommission(false);
    EXPECT_EQ(form.totalText(), u("10.000"));
    EXPECT_FALSE(form.showsInfo());
    EXPECT_EQ(form.totalHint(), u("Puedes cambiarlo antes de confirmar"));
    // A total written by hand cuts the link to the other fields. The salary of 1 and the switch
    // set below would otherwise give 501, but 11.000 stays.
    form.setTotalText(QStringLiteral("11.000"));
    EXPECT_EQ(form.totalHint(), u("Lo escribiste tú"));
    form.setSalaryText(QStringLiteral("1"));
    form.setIncludeCommission(true);
    EXPECT_EQ(form.totalText(), u("11.000"));
    const auto read = form.read();
    ASSERT_TRUE(std::holds_alternative<SalaryPaymentRequest>(read));
    EXPECT_EQ(std::get<SalaryPaymentRequest>(read).total, Decimal(11000));
    // The request carries the switch beside the written total; one does not cancel the other.
    EXPECT_TRUE(std::get<SalaryPaymentRequest>(read).includeCommission);
}

TEST(SalaryPayFormTest, AForeignSalaryConvertsTheCommissionAtTheShopsRate) {
    SalaryStatus row;
    row.userId = QStringLiteral("u-1");
    row.name = QStringLiteral("Yudith");
    row.payEvery = QStringLiteral("weekly");
    row.salaryAmount = Decimal(40);
    row.salaryCurrency = QStringLiteral("USD");
    row.owedCommissionCup = Decimal(1230);
    const SalaryPayForm rated(row, QStringLiteral("CUP"), Decimal(410));
    // 1230 CUP at 410 CUP per dollar is 3 USD, and the total is 40 + 3 = 43.
    EXPECT_EQ(rated.convertedCommission(), Decimal(3));
    EXPECT_FALSE(rated.infoIsWarning());
    EXPECT_EQ(rated.infoText(), u("Salario 40 USD + comisión 1.230 CUP ≈ 3 USD = 43 USD"));
    EXPECT_EQ(rated.rateLine(), u("Tasa: 1 USD = 410 CUP"));
    EXPECT_EQ(rated.totalText(), u("43"));

    const SalaryPayForm unrated(row, QStringLiteral("CUP"), std::nullopt);
    EXPECT_TRUE(unrated.infoIsWarning());
    EXPECT_EQ(unrated.infoText(),
              u("Falta la tasa del USD para convertir la comisión. Escríbela en Más → Monedas y pagos."));
    // Without a rate the commission cannot be added, so the total shows the salary alone. The
    // switch stays on all the same, and the request still asks the server for the commission.
    EXPECT_EQ(unrated.totalText(), u("40"));
    EXPECT_TRUE(unrated.includesCommission());

    row.owedCommissionCup = Decimal(0);
    const SalaryPayForm nothingOwed(row, QStringLiteral("CUP"), Decimal(410));
    EXPECT_FALSE(nothingOwed.offersCommission());
    EXPECT_FALSE(nothingOwed.showsInfo());
    // With nothing owed the request leaves the commission out, so a payment without any cannot
    // fail for want of a rate.
    EXPECT_FALSE(std::get<SalaryPaymentRequest>(nothingOwed.read()).includeCommission);
}

TEST_F(SalarySectionTest, AMissingRateAtTheServerGetsItsOwnMessageAndKeepsTheId) {
    giveSalary(sellerId, 40, "USD", "weekly", 0);
    setMemberCommission(backend, shop.businessId, sellerId, 10);
    // Ten percent of 4100 leaves 410 CUP owed against a salary in dollars, so the payment needs a
    // rate.
    sale(sellerId, 4100);
    const SalaryPayForm form = payForm(sellerId);
    EXPECT_EQ(form.rate(), std::nullopt) << "the demo shop has no dollar rate";
    const SalaryWriteOutcome outcome = pay(form);
    EXPECT_EQ(outcome.kind, SalaryWriteOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message,
              u("Falta la tasa del USD para convertir la comisión. Escríbela en Más → Monedas y pagos."));
    // The form lets the payment go although it knows no rate; the refusal comes from the server.
    EXPECT_EQ(lastParams("pay_salary")["p_include_commission"], true);
    // A refused payment was never accepted, so its id stays for the next attempt, even though no
    // row was written.
    EXPECT_TRUE(pendingId().has_value());
    EXPECT_EQ(rows("salary_payments"), 0);
}

TEST_F(SalarySectionTest, SavingASalarySendsWhatTheDialogHolds) {
    giveSalary(sellerId, 9000, "CUP", "biweekly", 10, "En efectivo");
    membership();
    SalaryEditForm kept = flow->editForm(rowOf(sellerId));
    EXPECT_EQ(kept.amountText, u("9.000"));
    EXPECT_EQ(kept.dateButtonText(), u("Próximo pago: ") + spanishWeekdayShortDay(today().addDays(10)));
    kept.amountText = QStringLiteral("9.500,50");
    ASSERT_EQ(await(flow->saveSalary(kept)).kind, SalaryWriteOutcome::Kind::Saved);
    // Comparing the whole object shows that only the amount changed: cadence, date and note go
    // back as they were read.
    EXPECT_EQ(lastParams("set_salary"),
              (Json{{"p_business", sstr(shop.businessId)},
                    {"p_user", sstr(sellerId)},
                    {"p_amount", Json::parse("9500.5")},
                    {"p_currency", "CUP"},
                    {"p_every", "biweekly"},
                    {"p_next_date", sstr(today().addDays(10).toString(Qt::ISODate))},
                    {"p_note", "En efectivo"}}))
        << "an untouched date is sent as it was";

    // This member has no salary yet, so the form opens with the defaults: CUP, monthly and no
    // date.
    SalaryEditForm fresh = flow->editForm(rowOf(shop.userId));
    EXPECT_EQ(fresh.currency, u("CUP"));
    EXPECT_EQ(fresh.payEvery, u("monthly"));
    EXPECT_EQ(fresh.dateButtonText(), u("Próximo pago: elige el día"));
    EXPECT_EQ(fresh.firstDate(), today().addDays(-60));
    EXPECT_EQ(fresh.lastDate(), today().addDays(365));
    fresh.amountText = QStringLiteral("0");
    fresh.currency = QStringLiteral("EUR");
    ASSERT_EQ(await(flow->saveSalary(fresh)).kind, SalaryWriteOutcome::Kind::Saved);
    // A date nobody chose goes as null, and the server sets the first pay day itself: one month
    // from today for a monthly salary.
    EXPECT_TRUE(lastParams("set_salary")["p_next_date"].is_null());
    EXPECT_EQ(lastParams("set_salary")["p_amount"], Json(0));
    EXPECT_EQ(rowOf(shop.userId).nextPayDate, today().addMonths(1).toString(Qt::ISODate));

    const int before = calls("set_salary");
    for (const char* typed : {"-1", "", "nueve mil"}) {
        fresh.amountText = u(typed);
        const SalaryWriteOutcome refused = await(flow->saveSalary(fresh));
        EXPECT_EQ(refused.kind, SalaryWriteOutcome::Kind::Invalid) << typed;
        EXPECT_EQ(refused.message, u("Escribe cuánto gana, con números."));
    }
    // None of the three texts reached the server. The empty one is refused too, so a blank field
    // is not taken as zero.
    EXPECT_EQ(calls("set_salary"), before);

    refuse("set_salary", "INVALID_CURRENCY");
    // A valid amount gets past the form's own check, so the failure that follows is the server's.
    fresh.amountText = QStringLiteral("100");
    const SalaryWriteOutcome failed = await(flow->saveSalary(fresh));
    EXPECT_EQ(failed.kind, SalaryWriteOutcome::Kind::Failed);
    EXPECT_FALSE(failed.message.isEmpty());
}

TEST(SalaryCardTest, TheNextPayLineSaysWhenAndStandsOutWhenClose) {
    // The same date is used for every case, so the words, the due state and the emphasis can only
    // come from days. With no number the card treats the salary as due today.
    struct Case {
        std::optional<int> days;
        const char* when;
        SalaryDue due;
        bool strong;
    };
    const Case cases[] = {
        {0, "hoy", SalaryDue::Soon, true},
        {1, "mañana", SalaryDue::Soon, true},
        {-1, "atrasado 1 día", SalaryDue::Late, true},
        {-4, "atrasado 4 días", SalaryDue::Late, true},
        {2, "en 2 días", SalaryDue::Later, false},
        {std::nullopt, "hoy", SalaryDue::Soon, true},
    };
    for (const Case& c : cases) {
        SalaryStatus row;
        row.name = QStringLiteral("Luis");
        row.payEvery = QStringLiteral("biweekly");
        row.salaryAmount = Decimal(9000);
        row.nextPayDate = QStringLiteral("2026-12-15");
        row.daysUntilDue = c.days;
        const SalaryCard card = SalarySectionFlow::cardOf(row);
        EXPECT_EQ(card.amountLine, u("9.000 CUP · Quincenal"));
        // The wording separates one day late ("1 día") from several ("4 días").
        EXPECT_EQ(card.nextLine, u("Próximo pago: martes 15 dic · ") + u(c.when));
        EXPECT_EQ(card.due, c.due);
        EXPECT_EQ(card.strong, c.strong);
        EXPECT_TRUE(card.commissionLine.isEmpty());
    }
    SalaryStatus owed;
    owed.payEvery = QStringLiteral("weekly");
    owed.owedCommissionCup = Decimal(1200);
    // The commission line does not need a salary: this row has no amount and still shows what is
    // owed.
    EXPECT_EQ(SalarySectionFlow::cardOf(owed).commissionLine, u("Comisión pendiente: 1.200 CUP"));
    EXPECT_FALSE(SalarySectionFlow::cardOf(SalaryStatus{}).hasSalary);
}

TEST_F(SalarySectionTest, TheSectionPaysByKeyboardAndShowsTheHistory) {
    giveSalary(sellerId, 9000, "CUP", "weekly", 0);
    openSection();
    ASSERT_EQ(section->cards().size(), 2);
    // The line is found by its object name, so renaming "nextPay" in the card breaks this search.
    const QList<TextBlock*> lines = section->cards()[1]->findChildren<TextBlock*>(QStringLiteral("nextPay"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->style().color, QColor(AppColors::warning()));

    // Index 1 is Luis's card, as the sheet's title confirms below; the payment further down uses
    // the same index.
    auto* history = section->history(1);
    ASSERT_NE(history, nullptr);
    auto* sheet = history->findChild<SalaryHistorySheet*>();
    ASSERT_NE(sheet, nullptr);
    // The text for an empty history is waited for because the sheet loads its payments after it
    // opens.
    ASSERT_TRUE(waitFor([&] { return sheet->emptyText()->isVisible(); }));
    EXPECT_EQ(sheet->titleText()->text(), u("Pagos a Luis Gómez"));
    // The sheet is closed before the payment dialog opens, so the two do not overlap.
    history->pop();

    SoftDialog* dialog = await(section->pay(1));
    ASSERT_NE(dialog, nullptr);
    auto* pay = dialog->findChild<SalaryPayDialog*>();
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->commissionSwitch(), nullptr) << "no commission owed, no switch";
    // isVisibleTo asks whether the card would show inside the dialog, so the answer does not
    // depend on the dialog itself being on screen.
    EXPECT_FALSE(pay->infoCard()->isVisibleTo(pay));
    // Selecting the text first makes the typed figure replace the suggested salary instead of
    // being added to it.
    pay->salaryField()->selectAll();
    QTest::keyClicks(pay->salaryField(), QStringLiteral("8.500"));
    EXPECT_EQ(pay->totalField()->text(), u("8.500"));
    QTest::keyClicks(pay->noteField(), QStringLiteral("Semana 50"));
    // Focus and the space bar press the button as a keyboard user would, without a mouse click.
    pay->payButton()->setFocus();
    QTest::keyClick(pay->payButton(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return shownMessage(section.get()) != nullptr; }));
    EXPECT_TRUE(
        shownMessage(section.get())->text().startsWith(u("Pago de 8.500 CUP guardado. Próximo pago: ")));
    EXPECT_EQ(lastParams("pay_salary")["p_note"], "Semana 50");
}

TEST_F(SalarySectionTest, TheReminderTipsSpeakOfTheDesktopAndSendATestNotification) {
    openSection();
    // The steps must not mention settings that exist only on phones.
    const QString steps = section->tips()->stepsText()->text();
    EXPECT_FALSE(steps.contains(u("Batería")));
    EXPECT_FALSE(steps.contains(u("Xiaomi")));
    section->tips()->testButton()->click();
    ASSERT_TRUE(waitFor([&] { return shownMessage(section.get()) != nullptr; }));
    EXPECT_EQ(shownMessage(section.get())->text(),
              u("Aviso enviado. Si no te llegó, revisa los pasos de arriba."));
    // Exactly one: opening the section shows no notification by itself.
    EXPECT_EQ(platform->shown.size(), 1u);
}

TEST_F(SalarySectionTest, ATestNotificationWithoutTheServiceSaysSo) {
    // The platform answers that it could not start, so the test notification has no service to go
    // through.
    platform->initAnswer = false;
    // The tips work alone, without the section around them, and so the message is looked for on
    // the tips.
    ReminderTips tips(*container);
    tips.show();
    await(tips.sendTest());
    ASSERT_NE(shownMessage(&tips), nullptr);
    EXPECT_EQ(shownMessage(&tips)->text(),
              u("No se pudo enviar el aviso. Revisa que Verallo tenga permiso de notificaciones."));
    EXPECT_TRUE(platform->shown.empty());
}

TEST_F(SalarySectionTest, AFailedStatusShowsItsErrorCardAndASellerSeesTheRefusal) {
    signInAs(kSellerEmail);
    // Built by hand because openSection() waits for cards, and a seller never gets any.
    section = std::make_unique<SalarySection>(*container);
    section->show();
    ASSERT_TRUE(waitFor([&] { return section->errorCard()->isVisible(); }));
    // The first line is the server's refusal in plain words; the second tells the user how to
    // retry.
    EXPECT_EQ(section->errorText()->text(),
              u("Esto solo lo puede hacer el dueño o administrador.\nDesliza hacia abajo para reintentar."));
    EXPECT_FALSE(section->loader()->isVisible());
    EXPECT_TRUE(section->cards().isEmpty());
}
