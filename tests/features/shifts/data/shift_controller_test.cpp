/*
 * Drives the shift controller through starting a shift, moving cash and closing, against a fake
 * backend, a local database and a clock that moves only when told to. An action is recorded in the
 * outbox and in the device's kept copy of the shift, and a sync pass then carries the queued rows
 * to the server. The tests compare these places after each step: the shift the provider shows, the
 * stored text, the outbox rows and the server's tables. Faults decide whether a request fails,
 * hangs or arrives late, so they must be in place before the action they are meant to affect.
 */
#include "../shifts_fixture.h"

#include "core/backend/backend_errors.h"
#include "core/sync/sync_service.h"
#include "core/time/server_time.h"

#include <QUuid>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// Builds a count with a single code, which is enough for these tests because money is counted in
// one till. The amount is whole units; fractions need Decimal::parse.
CodeAmounts cash(const char* code, int amount) {
    return {{QString::fromLatin1(code), Decimal(amount)}};
}

// Turns a thrown StateError into its message so a refusal can be compared as text. Success gives
// "(no error)" rather than an empty string, which keeps it distinct from an error with no message.
// Other exception types are not caught here and fail the test.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StateError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

TEST_F(ShiftsTest, AnOnlineStartIsOpenAtOnceAndOnTheServerUnderItsOwnId) {
    EXPECT_EQ(shift(), std::nullopt);
    // Taken before the start, and still exact afterwards because the clock stands still until a
    // test advances it.
    const QDateTime startedAt = clock.now();
    await(controller().start(Decimal(500), {{QStringLiteral("usd_cash"), Decimal::parse("20.5")}}));

    const std::optional<ShiftInfo> open = shift();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->opening, Decimal(500));
    EXPECT_EQ(open->extra, (CodeAmounts{{QStringLiteral("usd_cash"), Decimal::parse("20.5")}}));
    EXPECT_EQ(open->startedAt, startedAt.toLocalTime());
    EXPECT_EQ(keptCopy(), open->toText());
    // The whole stored text is compared, so a renamed key, a changed key order or an amount
    // written as a number fails here. Copies already on devices are read back from this same form.
    EXPECT_EQ(sstr(*keptCopy()), R"({"id":")" + sstr(open->id) + R"(","started":")" +
                                     sstr(startedAt.toLocalTime().toString(Qt::ISODateWithMs)) +
                                     R"(","opening":"500","extra":{"usd_cash":"20.5"}})");

    const QList<OutboxOp> starts = opsOfKind(QStringLiteral("start_shift"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].status, OutboxStatus::Synced);
    EXPECT_NE(starts[0].id, open->id) << "the row's own id is not the shift's";
    // The payload carries the shift's id as p_id and the start in UTC, while the kept copy above
    // holds local time. Amounts travel as strings, so 20.5 never passes through a binary float.
    EXPECT_EQ(payloadOf(starts[0]).dump(),
              R"({"p_business":")" + sstr(business()) + R"(","p_id":")" + sstr(open->id) +
                  R"(","p_started_at":")" + sstr(utcIsoText(startedAt)) +
                  R"(","p_opening":"500","p_opening_extra":{"usd_cash":"20.5"}})");
    ASSERT_NE(serverShift(open->id), nullptr);
    // The server's row holds the float as a number, although it was sent as the string "500".
    EXPECT_EQ((*serverShift(open->id))["opening_cash"], 500);
    EXPECT_EQ(calls("start_shift"), 1);
    EXPECT_EQ(reloaded(), open) << "the server's row of the same id leaves the copy as entered";
}

TEST_F(ShiftsTest, ALoadTakesTheServersOpenShiftUnlessAStartOrCloseWaits) {
    // Opened on another device: the server's row replaces the copy and is kept.
    const QString elsewhere = openShiftElsewhere("300");
    std::optional<ShiftInfo> loaded = shift();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, elsewhere);
    EXPECT_EQ(loaded->opening, Decimal(300));
    EXPECT_EQ(ShiftInfo::fromJson(keptCopy()), loaded);

    // The same id on both sides: the device's floats stand.
    ShiftInfo edited = *loaded;
    // 250 differs from the server's 300 on purpose: with equal amounts the reload could not show
    // which side won. Only the floats differ, the id stays the same.
    edited.opening = Decimal(250);
    await(db->setValue(kv::shift(business(), userId()).name(), edited.toText()));
    EXPECT_EQ(reloaded(), edited);

    // Closed on the server: the copy is emptied, not deleted.
    (*serverShift(elsewhere))["ended_at"] = "2026-12-15T11:00:00.000Z";
    EXPECT_EQ(reloaded(), std::nullopt);
    // Comparing with an empty string also demands that the value exists: a deleted key would give
    // nullopt and fail.
    EXPECT_EQ(keptCopy(), QString());

    // A start waiting in the outbox, even of another business: the server is not asked, the (empty) copy
    // stands although the server has an open shift again.
    (*serverShift(elsewhere))["ended_at"] = nullptr;
    await(db->enqueue(OutboxOpChanges::insert(QStringLiteral("op-1"), QStringLiteral("other-business"),
                                              userId(), QStringLiteral("start_shift"), QStringLiteral("{}"),
                                              clock.now(), clock.now())));
    // Counted after the row is queued and before the reload, so equal counts prove that this
    // reload made no read of the shifts table.
    const int reads = backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/shifts"));
    EXPECT_EQ(reloaded(), std::nullopt);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/shifts")), reads);
}

TEST_F(ShiftsTest, OfflineStartMoveAndCloseQueueInOrderAndAreSentOnceEachWhenTheBackendReturns) {
    goOfflineForShifts();
    EXPECT_EQ(shift(), std::nullopt);
    const QDateTime startedAt = clock.now();
    await(controller().start(Decimal(100), {}));
    const std::optional<ShiftInfo> open = shift();
    ASSERT_TRUE(open) << "offline, the shift is open on the device at once";

    // Time passes between the three actions so that the start time checked on the server at the
    // end cannot be confused with the time of sending.
    clock.advance(20min);
    await(controller().addCashMovement(Decimal(25), QStringLiteral("mercancia"), QStringLiteral("out"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Hielo")));
    EXPECT_EQ(shift(), open) << "a move leaves the shift as it is";
    clock.advance(3h);
    // With no answer from the server there is no reconciliation to return, hence nullopt. The 75
    // counted is the opening 100 less the 25 taken out.
    EXPECT_EQ(await(controller().close(cash("cup_cash", 75), std::nullopt)), std::nullopt);
    EXPECT_EQ(shift(), std::nullopt);
    EXPECT_EQ(keptCopy(), QString());

    // Order matters here: the move and the close refer to the shift, so the start has to precede
    // them in the queue.
    QList<OutboxOp> ops = outbox();
    ASSERT_EQ(ops.size(), 3);
    EXPECT_EQ(ops[0].kind, QStringLiteral("start_shift"));
    EXPECT_EQ(ops[1].kind, QStringLiteral("cash_movement"));
    EXPECT_EQ(ops[2].kind, QStringLiteral("close_shift"));
    for (const OutboxOp& op : ops)
        EXPECT_EQ(op.status, OutboxStatus::Pending) << op.kind.toStdString();
    EXPECT_EQ(reloaded(), std::nullopt) << "the close waits: the copy, emptied, stands";

    backend.clearFaults();
    // Baselines are taken because calls may already have been counted before this point; only the
    // increase from here on is checked.
    const int starts = calls("start_shift");
    const int moves = calls("add_cash_movement");
    const int closes = calls("close_shift");
    EXPECT_EQ(await(sync->run(business(), true).task()).synced, 3);
    // A second pass over the finished rows: the counts below rise by one, not two, so synced rows
    // are not sent again.
    await(sync->run(business(), true).task());
    EXPECT_EQ(calls("start_shift"), starts + 1);
    EXPECT_EQ(calls("add_cash_movement"), moves + 1);
    EXPECT_EQ(calls("close_shift"), closes + 1);

    const Json* server = serverShift(open->id);
    ASSERT_NE(server, nullptr);
    // The pass runs 3 hours 20 minutes after the start, yet the server keeps the moment of the
    // start itself.
    EXPECT_EQ((*server)["started_at"], sstr(utcIsoText(startedAt))) << "the start is when it happened";
    EXPECT_FALSE((*server)["ended_at"].is_null());
    EXPECT_EQ((*server)["counted"].dump(), R"({"cup_cash":75})");
    ASSERT_EQ(serverMoves(open->id).size(), 1u);
    EXPECT_EQ(serverMoves(open->id)[0]["reason"], "Hielo");
    // The server works this out from the rows it received: 100 opening minus 25 out is 75
    // expected, and 75 counted leaves a difference of 0. A lost or doubled move would show up
    // here.
    EXPECT_EQ((*server)["summary"]["cash"]["cup_cash"]["expected"], 75);
    EXPECT_EQ((*server)["summary"]["cash"]["cup_cash"]["difference"], 0);
    EXPECT_EQ(reloaded(), std::nullopt);
}

TEST_F(ShiftsTest, AShiftIdAnsweredDifferentlyNeverLeavesTheQueuedMoveAndCloseInConflict) {
    goOfflineForShifts();
    // The server has this member's shift open from another device; this device cannot see it.
    const QString elsewhere = openShiftElsewhere("300");
    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(100), {}));
    // The id made on this device is kept because the shift shown takes another one after the sync.
    const QString local = shift()->id;
    await(controller().addCashMovement(Decimal(40), std::nullopt, QStringLiteral("in"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Cambio")));
    backend.clearFaults();

    // The start goes out: the server answers its own shift, which the device takes on at once.
    const SyncReport report = await(sync->run(business(), true).task());
    // Both rows count as synced: the start, although answered with a different id, and the move,
    // which was queued under the local id and has to be redirected.
    EXPECT_EQ(report.synced, 2);
    EXPECT_EQ(report.conflicts, 0);
    ASSERT_TRUE(shift());
    EXPECT_EQ(shift()->id, elsewhere);
    EXPECT_EQ(ShiftInfo::fromJson(keptCopy())->id, elsewhere);
    // No second shift was created under the local id, and the move queued against it landed on the
    // server's shift.
    EXPECT_EQ(serverShift(local), nullptr);
    ASSERT_EQ(serverMoves(elsewhere).size(), 1u);

    // A move and the close queued offline after that go to the server's shift as well.
    goOfflineForShifts();
    await(controller().addCashMovement(Decimal(10), QStringLiteral("otros"), QStringLiteral("out"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Bolsas")));
    // 330 follows the server's float, not the local one: 300 opening plus 40 in minus 10 out. The
    // device's own opening of 100 no longer counts once the server's shift has been taken on.
    EXPECT_EQ(await(controller().close(cash("cup_cash", 330), QStringLiteral("Todo bien"))), std::nullopt);
    backend.clearFaults();
    EXPECT_EQ(await(sync->run(business(), true).task()).conflicts, 0);
    // Conflicts of 0 covers just the last pass; looking at each row also catches one left pending
    // or failed, and prints its last error.
    for (const OutboxOp& op : outbox())
        EXPECT_EQ(op.status, OutboxStatus::Synced)
            << op.kind.toStdString() << ": " << op.lastError.value_or(QString()).toStdString();
    EXPECT_EQ(serverMoves(elsewhere).size(), 2u);
    EXPECT_FALSE((*serverShift(elsewhere))["ended_at"].is_null());
    EXPECT_EQ((*serverShift(elsewhere))["note"], "Todo bien");
}

// Unlike the previous test, the move and the close are both queued before the start is answered,
// so they hold the local id when the pass begins. The id must be replaced in rows that are already
// waiting, between two sends of one pass.
TEST_F(ShiftsTest, AQueuedMoveAndCloseFollowTheServersIdWhenTheStartIsAnsweredInTheSamePass) {
    goOfflineForShifts();
    const QString elsewhere = openShiftElsewhere("300");
    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(100), {}));
    await(controller().addCashMovement(Decimal(40), std::nullopt, QStringLiteral("in"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Cambio")));
    await(controller().close(cash("cup_cash", 440), std::nullopt));
    backend.clearFaults();

    const SyncReport report = await(sync->run(business(), true).task());
    EXPECT_EQ(report.synced, 3);
    EXPECT_EQ(report.conflicts, 0);
    for (const OutboxOp& op : outbox()) {
        EXPECT_EQ(op.status, OutboxStatus::Synced) << op.kind.toStdString();
        // The stored payload has to change too, not just the request: a row resent later from its
        // old text would name a shift the server does not know.
        if (op.kind == QLatin1String("cash_movement"))
            EXPECT_EQ(payloadOf(op)["p_shift"], sstr(elsewhere)) << "stored as it was sent";
    }
    EXPECT_EQ(serverMoves(elsewhere).size(), 1u);
    EXPECT_EQ((*serverShift(elsewhere))["counted"].dump(), R"({"cup_cash":440})");
    EXPECT_EQ(reloaded(), std::nullopt);
}

TEST_F(ShiftsTest, APeriodicPassAlreadyRunningDoesNotLeaveACloseUnsentWhileOnline) {
    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(100), {}));
    ASSERT_TRUE(shift());
    const QString id = shift()->id;
    // A move queued earlier keeps the periodic pass on the wire until the clock lets its answer out.
    const QString queuedMove = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Written by hand instead of through the controller, which would also try to send it. The
    // shape is that of a real move without a category, and p_shift names the shift just opened, so
    // the server accepts it.
    const Json move{{"p_business", sstr(business())},
                    {"p_id", sstr(queuedMove)},
                    {"p_shift", sstr(id)},
                    {"p_kind", "in"},
                    {"p_method", "cup_cash"},
                    {"p_amount", "5"},
                    {"p_reason", "Monedas"},
                    {"p_at", sstr(utcIsoText(clock.now()))}};
    await(
        db->enqueue(OutboxOpChanges::insert(queuedMove, business(), userId(), QStringLiteral("cash_movement"),
                                            qstr(move.dump()), clock.now(), clock.now())));
    // The answer is held for 1000 ms of the test clock, so the pass stays busy until the clock is
    // advanced by one second below.
    backend.addFault("POST", rpcPath(QStringLiteral("add_cash_movement")), Fault::delayed(1000));
    const SharedFuture<SyncReport> periodic = sync->run(business());
    // The request must have left before the close begins, otherwise the two would not overlap and
    // the test would pass without checking anything.
    ASSERT_TRUE(runUntil([&] { return calls("add_cash_movement") == 1; }));

    const auto closing =
        SharedFuture<std::optional<Json>>::start(controller().close(cash("cup_cash", 105), std::nullopt));
    // The close is in the outbox while the periodic pass is still waiting. Advancing the clock
    // earlier could let that pass end before the row exists, which is a different case.
    ASSERT_TRUE(runUntil([&] { return opsOfKind(QStringLiteral("close_shift")).size() == 1; }));
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return closing.isReady(); }));
    // The summary is present only if the close was answered within the controller's wait. The
    // difference is 0 because the 100 opening plus the queued 5 gives the 105 counted, so the move
    // arrived before the close.
    const std::optional<Json> summary = closing.result();
    ASSERT_TRUE(summary) << "the close went out within the wait";
    EXPECT_EQ((*summary)["cash"]["cup_cash"]["difference"], 0);
    EXPECT_EQ(opsOfKind(QStringLiteral("close_shift"))[0].status, OutboxStatus::Synced);
    EXPECT_EQ(calls("close_shift"), 1);
    EXPECT_TRUE(periodic.isReady());
}

TEST_F(ShiftsTest, ARefusedStartRemovesTheShiftAndARefusedCloseOrMoveKeepsIt) {
    backend.addFault("POST", rpcPath(QStringLiteral("start_shift")),
                     Fault::answer(400, Json{{"message", "NOT_A_MEMBER"}}), {});
    EXPECT_EQ(shift(), std::nullopt);
    // A refusal by the server is thrown to the caller with the server's own message, whereas an
    // unreachable backend leaves the row queued and throws nothing. The shift shown in advance is
    // withdrawn and its copy emptied.
    EXPECT_EQ(errorOf([&] { await(controller().start(Decimal(100), {})); }), QStringLiteral("NOT_A_MEMBER"));
    EXPECT_EQ(shift(), std::nullopt);
    EXPECT_EQ(keptCopy(), QString());
    // The refusal would otherwise still apply to the second start, which has to succeed for the
    // rest of the test.
    backend.clearFaults();

    await(controller().start(Decimal(100), {}));
    const std::optional<ShiftInfo> open = shift();
    ASSERT_TRUE(open);
    backend.addFault("POST", rpcPath(QStringLiteral("close_shift")),
                     Fault::answer(400, Json{{"message", "SHIFT_CLOSED"}}));
    backend.addFault("POST", rpcPath(QStringLiteral("add_cash_movement")),
                     Fault::answer(400, Json{{"message", "INVALID_KIND"}}));
    EXPECT_EQ(errorOf([&] { await(controller().close(cash("cup_cash", 100), std::nullopt)); }),
              QStringLiteral("SHIFT_CLOSED"));
    EXPECT_EQ(errorOf([&] {
                  await(controller().addCashMovement(Decimal(1), std::nullopt, QStringLiteral("in"),
                                                     QStringLiteral("cup_cash"), QStringLiteral("Prueba")));
              }),
              QStringLiteral("INVALID_KIND"));
    // Compared with the whole shift taken before the two refusals, so a changed float or start
    // time would fail as well as a missing shift.
    EXPECT_EQ(shift(), open);
    EXPECT_EQ(keptCopy(), open->toText());
}

// The device's copy of the shift goes with the queuing of its start and of its close: a kill while either is
// on its way never leaves a shift shown open with its close queued, nor one whose start was never queued.
TEST_F(ShiftsTest, TheShiftsCopyIsWrittenWithTheQueuingOfItsStartAndOfItsClose) {
    ASSERT_EQ(shift(), std::nullopt);
    backend.addFault("POST", rpcPath(QStringLiteral("start_shift")), Fault::hanging(1));
    auto started = SharedFuture<void>::start(controller().start(Decimal(100), {}));
    // Stops at the point where the request is out and unanswered, which is where a kill would hurt
    // most. Both the copy and the queued row must already be there.
    ASSERT_TRUE(runUntil([&] { return calls(QStringLiteral("start_shift")) == 1; }));
    ASSERT_TRUE(keptCopy().has_value() && !keptCopy()->isEmpty());
    EXPECT_EQ(opsOfKind(QStringLiteral("start_shift")).size(), 1);
    backend.releaseHangingConnections();
    // The start waits for its sync up to kSyncWait; moving the clock that far lets the call return
    // even if no answer came.
    clock.advance(ShiftController::kSyncWait);
    ASSERT_TRUE(runUntil([&] { return started.isReady(); }));
    stopSyncing();
    // The start is delivered before the close is tried, so the hanging close below is the only
    // thing left on its way.
    await(sync->run(business(), true).task());

    backend.addFault("POST", rpcPath(QStringLiteral("close_shift")), Fault::hanging(1));
    auto closed =
        SharedFuture<std::optional<Json>>::start(controller().close(cash("cup_cash", 100), std::nullopt));
    ASSERT_TRUE(runUntil([&] { return calls(QStringLiteral("close_shift")) == 1; }));
    EXPECT_EQ(keptCopy(), QString());
    // A restart now: the shift is not shown open, whatever the server says before the close arrives.
    EXPECT_EQ(reloaded(), std::nullopt);
    backend.releaseHangingConnections();
    clock.advance(ShiftController::kSyncWait);
    ASSERT_TRUE(runUntil([&] { return closed.isReady(); }));
}

// "Actualizar" (or F5) while the close is being sent keeps the close and its outcome: the screen gets the
// reconciliation, and the shift is closed on the device as on the server.
TEST_F(ShiftsTest, ARefreshWhileTheCloseIsSentKeepsTheCloseAndItsOutcome) {
    ASSERT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(100), {}));
    ASSERT_TRUE(shift());
    // The address is kept to prove that a reload does not replace the controller while its close
    // is running; a new one would lose the outcome the screen is waiting for.
    ShiftController* before = &controller();
    backend.addFault("POST", rpcPath(QStringLiteral("close_shift")), Fault::delayed(3000, 1));
    auto closed =
        SharedFuture<std::optional<Json>>::start(controller().close(cash("cup_cash", 100), std::nullopt));
    // The refresh must fall between the sending and the answer, so the test waits for the request
    // first.
    ASSERT_TRUE(runUntil([&] { return calls(QStringLiteral("close_shift")) == 1; }));
    for (int press = 0; press < 3; ++press)
        container->notifier(shiftProvider).reload();
    // Lets the reloads do what they can while the clock stands still. The close's answer is 3000
    // ms away and cannot slip in before the controller's identity is checked.
    settle(*db, {.container = container.get()});
    EXPECT_EQ(&controller(), before);
    clock.advance(3s);
    ASSERT_TRUE(runUntil([&] { return closed.isReady(); }));
    const std::optional<Json> summary = closed.result();
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->is_object());
    EXPECT_EQ(shift(), std::nullopt);
    // The reload may still be in progress when the close returns. The shift is checked again once
    // loading ends, because a late read taken before the close could otherwise bring it back.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(shiftProvider).isLoading();
    }));
    EXPECT_EQ(shift(), std::nullopt);
    EXPECT_EQ(opsOfKind(QStringLiteral("close_shift"))[0].status, OutboxStatus::Synced);
}

TEST_F(ShiftsTest, ACashMoveIsSentWithItsOwnIdTheReasonTrimmedAndACategoryOnlyWhenGiven) {
    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(0), {}));
    ASSERT_TRUE(shift());
    const QString id = shift()->id;
    await(controller().addCashMovement(Decimal::parse("12.5"), std::nullopt, QStringLiteral("in"),
                                       QStringLiteral("cup_cash"), QStringLiteral("  Cambio del banco  ")));
    await(controller().addCashMovement(Decimal(1500), QStringLiteral("mercancia"), QStringLiteral("out"),
                                       QStringLiteral("usd_cash"), QStringLiteral("Mercancía")));
    const QList<OutboxOp> moves = opsOfKind(QStringLiteral("cash_movement"));
    ASSERT_EQ(moves.size(), 2);
    const Json first = payloadOf(moves[0]);
    // The clock has not moved since the moves were made, so the current time is exactly their
    // p_at.
    const std::string at = sstr(utcIsoText(clock.now()));
    // Comparing the full text shows that p_category is left out altogether when no category is
    // given, rather than sent as null. The p_id is generated, so it is read back from the payload
    // itself.
    EXPECT_EQ(first.dump(),
              R"({"p_business":")" + sstr(business()) + R"(","p_id":")" + first["p_id"].get<std::string>() +
                  R"(","p_shift":")" + sstr(id) +
                  R"(","p_kind":"in","p_method":"cup_cash","p_amount":"12.5","p_reason":"Cambio del banco",)"
                  R"("p_at":")" +
                  at + R"("})");
    // The outbox row and the move have separate ids, as with a start.
    EXPECT_NE(first["p_id"], sstr(moves[0].id));
    const Json second = payloadOf(moves[1]);
    EXPECT_EQ(second["p_amount"], "1500");
    EXPECT_EQ(second["p_category"], "mercancia");
    EXPECT_EQ(serverMoves(id).size(), 2u);
}

TEST_F(ShiftsTest, ASellerTakesMoneyOutOnlyWhereTheShopAllowsIt) {
    signInAsSeller();
    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(200), {}));
    ASSERT_TRUE(shift());
    // Kept as one action so that the very same withdrawal is tried before and after the setting
    // changes.
    const auto takeOut = [&] {
        await(controller().addCashMovement(Decimal(50), QStringLiteral("transporte"), QStringLiteral("out"),
                                           QStringLiteral("cup_cash"), QStringLiteral("Transporte")));
    };
    EXPECT_EQ(errorOf(takeOut), QStringLiteral("SELLER_WITHDRAW_DISABLED"));
    // Putting money in is open to a seller even while taking it out is refused, so the rule
    // depends on the direction of the move.
    await(controller().addCashMovement(Decimal(50), std::nullopt, QStringLiteral("in"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Cambio")));

    // The setting changes in the backend's table alone; nothing is reloaded on the device before
    // the next attempt.
    for (Json& row : backend.table(QStringLiteral("businesses")))
        row["settings"]["sellers_can_withdraw"] = true;
    EXPECT_EQ(errorOf(takeOut), QStringLiteral("(no error)"));
    // Two rows: the 50 put in and the 50 taken out once allowed. The refused attempt left none
    // behind.
    EXPECT_EQ(serverMoves(shift()->id).size(), 2u);
}

} // namespace
