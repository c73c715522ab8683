/*
 * Drives the start card, open card and team section flows against a scripted backend, checking the
 * outcome of each call, the busy flags, the operations in the outbox and the shift that is left.
 * Tests of an open shift get their flow from openFlow, then add a fault or go offline and wait
 * with runUntil, as the work spreads over several turns of the event loop. Closing puts its
 * questions through CloseQuestions, which ScriptedQuestions answers from plain fields set
 * beforehand. Payment settings live in the backend's table and reach the flows through
 * paymentConfigProvider, so a test changes the table first and loads the configuration after.
 */
#include "../shifts_fixture.h"

#include "features/payments/data/payments_providers.h"
#include "features/shifts/data/shift_gate.h"
#include "features/shifts/data/shift_lists.h"
#include "features/shifts/ui/open_card_flow.h"
#include "features/shifts/ui/start_card_flow.h"
#include "features/shifts/ui/team_section_flow.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// Answers the closing flow's questions as a test says, counting them; an answer may be held back.
class ScriptedQuestions : public CloseQuestions {
public:
    bool closeAnyway = true;
    // The default counts 100 in cup_cash, the float openFlow starts with, and carries no note.
    // Resetting it to nullopt plays a dismissed sheet.
    std::optional<ClosingCount> counts =
        ClosingCount{{{QStringLiteral("cup_cash"), Decimal(100)}}, std::nullopt};
    // When set, closeWithUnsentSales waits for this promise and takes its value instead of
    // closeAnyway.
    std::optional<Promise<bool>> held;
    int warned = 0;
    int lastCount = 0;
    QStringList askedCodes;
    int asked = 0;

    // The call is counted before the wait, so warned and lastCount are already right while the
    // answer is held back.
    QCoro::Task<bool> closeWithUnsentSales(int count) override {
        ++warned;
        lastCount = count;
        if (held)
            co_return co_await held->future();
        co_return closeAnyway;
    }
    QCoro::Task<std::optional<ClosingCount>> closingCount(QStringList codes) override {
        ++asked;
        askedCodes = codes;
        co_return counts;
    }
};

class ShiftFlowsTest : public ShiftsTest {
protected:
    void SetUp() override {
        ShiftsTest::SetUp();
        // The tests below count on starting without a shift, so a leftover one is reported here
        // and not as a puzzling failure later.
        EXPECT_EQ(shift(), std::nullopt);
    }
    // A round flushes first and handles events second, so what the events change is picked up by
    // the next round. It checks no condition: where a definite state is awaited, use runUntil.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
    }
    // The subscription lasts as long as this call, so the provider has a listener while its future
    // is awaited and its dependents settle.
    void configLoaded() {
        auto subscription = container->listen(paymentConfigProvider, [](const auto&) {});
        await(container->readFuture(paymentConfigProvider).task());
        settle();
    }
    // Changes the backend's rows alone and tells no provider; the client sees the value when it
    // next loads the configuration.
    void setSetting(const char* key, const Json& value) {
        for (Json& row : backend.table(QStringLiteral("businesses")))
            row["settings"][key] = value;
    }
    // The flag the payment set-up read last.
    bool sellersCanWithdraw() {
        // Flushing first brings pending recomputation in. With no value yet it falls back to a
        // default PaymentConfig, so it can be polled from runUntil.
        container->flush();
        return container->read(paymentConfigProvider)
            .valueOrNull()
            .value_or(PaymentConfig{})
            .sellersCanWithdraw;
    }
    // Starts a shift with a float of 100 and returns once the first live summary has ended, as
    // Ready or as Offline, so a test that needs one of them checks it. The fixture owns the flow:
    // the pointer holds until the next call or the end of the test.
    OpenCardFlow* openFlow() {
        await(controller().start(Decimal(100), {}));
        m_open = std::make_unique<OpenCardFlow>(*container, *shift());
        EXPECT_TRUE(runUntil([&] { return m_open->live() != OpenCardFlow::Live::Loading; }));
        return m_open.get();
    }
    std::unique_ptr<OpenCardFlow> m_open;
};

TEST_F(ShiftFlowsTest, TheStartCardAsksForTheOfferedCashCodesAndStartsOnce) {
    StartCardFlow flow(*container);
    EXPECT_EQ(flow.codes(), QStringList{QStringLiteral("cup_cash")}) << "the default set-up while it loads";
    // With USD as the base currency, usd_cash becomes the base code: its float is stored as the
    // opening and the cup_cash float goes to extra.
    setSetting("base_currency", "USD");
    setSetting("payment_methods", Json::array({"cup_cash", "usd_cash"}));
    configLoaded();
    EXPECT_EQ(flow.codes(), (QStringList{QStringLiteral("cup_cash"), QStringLiteral("usd_cash")}));
    EXPECT_EQ(flow.baseCode(), QStringLiteral("usd_cash"));

    // A negative float is turned away before anything is queued, and the card is free again for a
    // corrected try.
    StartOutcome outcome = await(flow.start({{QStringLiteral("usd_cash"), QStringLiteral("-1")}}));
    EXPECT_EQ(outcome.kind, StartOutcome::Kind::Invalid);
    EXPECT_EQ(outcome.message, QStringLiteral("Revisa el fondo de USD en efectivo"));
    EXPECT_FALSE(flow.isBusy());
    EXPECT_TRUE(outbox().isEmpty());

    // SharedFuture lets the first start run while the test goes on, so the next one finds the card
    // busy. The dot in "1.000" groups thousands, hence the 1000 in extra below, beside the opening
    // of 40.
    auto first =
        SharedFuture<StartOutcome>::start(flow.start({{QStringLiteral("cup_cash"), QStringLiteral("1.000")},
                                                      {QStringLiteral("usd_cash"), QStringLiteral("40")}}));
    EXPECT_TRUE(flow.isBusy());
    EXPECT_EQ(await(flow.start({})).kind, StartOutcome::Kind::Busy);
    ASSERT_TRUE(runUntil([&] { return first.isReady(); }));
    EXPECT_EQ(first.result().kind, StartOutcome::Kind::Started);
    EXPECT_TRUE(flow.isBusy()) << "the card goes away with the open shift";
    EXPECT_EQ(shift()->opening, Decimal(40));
    EXPECT_EQ(shift()->extra, (CodeAmounts{{QStringLiteral("cup_cash"), Decimal(1000)}}));
    EXPECT_EQ(opsOfKind(QStringLiteral("start_shift")).size(), 1);
}

TEST_F(ShiftFlowsTest, ARefusedStartFreesTheCardWithTheFriendlyText) {
    // The server's code in a 400 answer is turned into a text for the user, and no shift may be
    // left behind locally.
    backend.addFault("POST", rpcPath(QStringLiteral("start_shift")),
                     Fault::answer(400, Json{{"message", "NOT_A_MEMBER"}}));
    StartCardFlow flow(*container);
    const StartOutcome outcome = await(flow.start({}));
    EXPECT_EQ(outcome.kind, StartOutcome::Kind::Refused);
    EXPECT_EQ(outcome.message, QStringLiteral("Tu cuenta no pertenece a este negocio."));
    EXPECT_FALSE(flow.isBusy());
    EXPECT_EQ(shift(), std::nullopt);
}

TEST_F(ShiftFlowsTest, TheOpenCardsSummaryIsLiveAndReadsAsOfflineOnAnyFailure) {
    OpenCardFlow* flow = openFlow();
    ASSERT_EQ(flow->live(), OpenCardFlow::Live::Ready);
    EXPECT_EQ((*flow->summary())["cash"]["cup_cash"]["expected"], 100);
    backend.addFault("POST", rpcPath(QStringLiteral("shift_summary")), Fault::hanging());
    flow->reloadLive();
    EXPECT_EQ(flow->live(), OpenCardFlow::Live::Loading);
    // openFlow made the first call, so the reload is the second. It has to be under way before the
    // clock moves, or the 10 seconds would pass before its time limit had begun.
    ASSERT_TRUE(runUntil([&] { return calls("shift_summary") == 2; }));
    clock.advance(10s);
    ASSERT_TRUE(runUntil([&] { return flow->live() != OpenCardFlow::Live::Loading; }));
    EXPECT_EQ(flow->live(), OpenCardFlow::Live::Offline) << "the 10 s are up";
}

TEST_F(ShiftFlowsTest, OnlyAnAdministratorOrAnAllowedSellerTakesMoneyOut) {
    // The flow is built from a made-up ShiftInfo, as the right to withdraw depends on the role and
    // the settings and needs no started shift.
    OpenCardFlow admin(*container, ShiftInfo{QStringLiteral("s"), clock.now(), Decimal(0), {}});
    EXPECT_TRUE(admin.canWithdraw());
    signInAsSeller();
    configLoaded();
    OpenCardFlow seller(*container, ShiftInfo{QStringLiteral("s"), clock.now(), Decimal(0), {}});
    EXPECT_FALSE(seller.canWithdraw());
    setSetting("sellers_can_withdraw", true);
    // The configuration was already loaded with the old setting; without this the next load could
    // hand back that value. The seller's flow is not rebuilt, so canWithdraw must follow the new
    // one.
    container->invalidate(paymentConfigProvider);
    configLoaded();
    EXPECT_TRUE(seller.canWithdraw());
}

TEST_F(ShiftFlowsTest, ClosingWarnsAboutUnsentSalesAndStopsOnWait) {
    OpenCardFlow* flow = openFlow();
    // Going offline after openFlow leaves the start already done and just the two sales waiting.
    goOfflineForShifts();
    sellAsSignedIn(0, "1");
    sellAsSignedIn(1, "1");
    // The listener keeps the list of unsent operations up to date while it is polled; closing
    // starts once both sales are in it.
    auto unsent = container->listen(unsyncedOpsProvider, [](const auto&) {});
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{}).size() == 2;
    }));
    ScriptedQuestions questions;
    questions.closeAnyway = false;
    // Declining ends the flow before the count is asked for and before anything is queued, and
    // leaves it ready for another close.
    EXPECT_EQ(await(flow->close(questions)).kind, CloseOutcome::Kind::Cancelled);
    EXPECT_EQ(questions.warned, 1);
    EXPECT_EQ(questions.lastCount, 2);
    EXPECT_EQ(questions.asked, 0);
    EXPECT_TRUE(opsOfKind(QStringLiteral("close_shift")).isEmpty());
    EXPECT_FALSE(flow->isClosing());

    questions.closeAnyway = true;
    const CloseOutcome queued = await(flow->close(questions));
    EXPECT_EQ(queued.kind, CloseOutcome::Kind::Queued) << "offline: the count comes later";
    // The flow asks for every code it needs, cup_transfer included, though the scripted answer
    // gives cup_cash alone. The shift ends locally as soon as the close is queued.
    EXPECT_EQ(questions.askedCodes,
              (QStringList{QStringLiteral("cup_cash"), QStringLiteral("cup_transfer")}));
    EXPECT_EQ(shift(), std::nullopt);
}

TEST_F(ShiftFlowsTest, OneTapOneCloseAndTheServersSummaryAtTheEnd) {
    OpenCardFlow* flow = openFlow();
    goOfflineForShifts();
    sellAsSignedIn(0, "1");
    auto unsent = container->listen(unsyncedOpsProvider, [](const auto&) {});
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{}).isEmpty();
    }));
    // The sale is set apart so that only the close goes; the warning is held open meanwhile.
    OutboxOpChanges apart;
    apart.status = OutboxStatus::Failed;
    apart.lastError = QStringLiteral("prueba");
    await(db->updateOp(opsOfKind(QStringLiteral("create_sale"))[0].id, apart));
    // With the faults gone the close reaches the backend, so it ends as Closed with a summary and
    // not as Queued.
    backend.clearFaults();
    ScriptedQuestions questions;
    questions.held.emplace();
    questions.counts = ClosingCount{
        {{QStringLiteral("cup_cash"), Decimal(90)}, {QStringLiteral("cup_transfer"), Decimal(0)}},
        QStringLiteral("Faltan 10")};
    // The first close stops at the held warning, which keeps isClosing true for as long as the
    // second tap needs.
    auto closing = SharedFuture<CloseOutcome>::start(flow->close(questions));
    EXPECT_TRUE(flow->isClosing());
    EXPECT_EQ(await(flow->close(questions)).kind, CloseOutcome::Kind::Busy) << "a second tap starts nothing";
    questions.held->complete(true);
    ASSERT_TRUE(runUntil([&] { return closing.isReady(); }));
    const CloseOutcome closed = closing.result();
    ASSERT_EQ(closed.kind, CloseOutcome::Kind::Closed);
    // The sale never reached the server, so the expected cash is still the float: 90 counted less
    // 100 expected gives -10.
    EXPECT_EQ((*closed.summary)["cash"]["cup_cash"]["difference"], -10);
    EXPECT_EQ(questions.asked, 1);
    EXPECT_EQ(opsOfKind(QStringLiteral("close_shift")).size(), 1);
    EXPECT_EQ(calls("close_shift"), 1);
    EXPECT_FALSE(flow->isClosing());
}

TEST_F(ShiftFlowsTest, ARefusedCloseKeepsTheShiftOpenWithTheFriendlyText) {
    OpenCardFlow* flow = openFlow();
    // A refusal is not the same as being offline: the close fails, and the local shift stays open.
    backend.addFault("POST", rpcPath(QStringLiteral("close_shift")),
                     Fault::answer(400, Json{{"message", "SHIFT_CLOSED"}}));
    ScriptedQuestions questions;
    const CloseOutcome outcome = await(flow->close(questions));
    EXPECT_EQ(outcome.kind, CloseOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Ese turno ya está cerrado. Abre uno nuevo para anotar movimientos."));
    EXPECT_TRUE(shift());
    // Without a count the flow stops before sending, so this outcome is Cancelled whatever the
    // backend would answer.
    questions.counts.reset();
    EXPECT_EQ(await(flow->close(questions)).kind, CloseOutcome::Kind::Cancelled) << "the sheet dismissed";
}

TEST_F(ShiftFlowsTest, TheRequirementSwitchIsStoredOnlyWhenTheServerTookIt) {
    TeamSectionFlow flow(*container);
    auto listening = container->listen(requireShiftProvider, [](const auto&) {});
    EXPECT_FALSE(await(container->readFuture(requireShiftProvider).task()));

    // These setters return an error text, so nullopt means the change went through. The stored "1"
    // and the provider must then agree.
    EXPECT_EQ(await(flow.setRequireShift(true)), std::nullopt);
    EXPECT_EQ(await(db->getValue(kv::requireShift(business()).name())), QStringLiteral("1"));
    EXPECT_TRUE(await(container->readFuture(requireShiftProvider).task()));

    // Offline: the error, and the stored setting and the switch stay.
    backend.addFault("POST", rpcPath(QStringLiteral("set_require_shift")),
                     Fault::answer(503, Json{{"message", "down"}}));
    const std::optional<QString> offline = await(flow.setRequireShift(false));
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->contains(QStringLiteral("conexión")) ||
                offline->contains(QStringLiteral("internet")))
        << offline->toStdString();
    EXPECT_EQ(await(db->getValue(kv::requireShift(business()).name())), QStringLiteral("1"));
    EXPECT_TRUE(container->read(requireShiftProvider).valueOrNull().value_or(false));

    // A call that hangs ends after 15 s with an error instead of leaving the switch busy for good.
    backend.clearFaults();
    backend.addFault("POST", rpcPath(QStringLiteral("set_require_shift")), Fault::hanging());
    auto hanging = SharedFuture<std::optional<QString>>::start(flow.setRequireShift(false));
    // One call switched it on, one got the 503 and this is the third. The clock moves after it has
    // gone out, so that the 15 seconds are already being counted.
    ASSERT_TRUE(runUntil([&] { return calls("set_require_shift") == 3; }));
    EXPECT_TRUE(flow.isSwitchingRequirement());
    clock.advance(15s);
    ASSERT_TRUE(runUntil([&] { return hanging.isReady(); }));
    EXPECT_TRUE(hanging.result());
    EXPECT_FALSE(flow.isSwitchingRequirement());
}

TEST_F(ShiftFlowsTest, ASwitchWhoseAnswerIsLostShowsWhatTheServerKept) {
    TeamSectionFlow flow(*container);
    auto requirement = container->listen(requireShiftProvider, [](const auto&) {});
    EXPECT_FALSE(await(container->readFuture(requireShiftProvider).task()));
    // Loaded before the change, so the value awaited at the end has to come from reading the
    // configuration again.
    configLoaded();

    // The server takes each change but its answer never arrives: the error, then the setting read back.
    backend.addFault("POST", rpcPath(QStringLiteral("set_require_shift")), Fault::committedThenDropped());
    EXPECT_TRUE(await(flow.setRequireShift(true)));
    EXPECT_TRUE(await(container->readFuture(requireShiftProvider).task())) << "the switch shows it on";
    EXPECT_EQ(await(db->getValue(kv::requireShift(business()).name())), QStringLiteral("1"))
        << "and the selling gate follows it";

    backend.addFault("POST", rpcPath(QStringLiteral("set_sellers_can_withdraw")),
                     Fault::committedThenDropped());
    EXPECT_TRUE(await(flow.setSellersCanWithdraw(true)));
    ASSERT_TRUE(runUntil([&] { return sellersCanWithdraw(); }));
}

TEST_F(ShiftFlowsTest, TheWithdrawSwitchIsTheServersAndOnlyAnAdministratorsOne) {
    TeamSectionFlow flow(*container);
    configLoaded();
    EXPECT_EQ(await(flow.setSellersCanWithdraw(true)), std::nullopt);
    configLoaded();
    ASSERT_TRUE(runUntil([&] { return sellersCanWithdraw(); }));

    // The flow is the same one that worked for the administrator: the role is looked at when a
    // switch is used, not when the flow is built.
    signInAsSeller();
    EXPECT_EQ(await(flow.setSellersCanWithdraw(false)),
              QStringLiteral("Esto solo lo puede hacer el dueño o administrador."));
    EXPECT_EQ(await(flow.setRequireShift(true)),
              QStringLiteral("Esto solo lo puede hacer el dueño o administrador."));
}

} // namespace
