#include "sync_fixture.h"

#include "core/database/key_value_keys.h"
#include "core/json/json_fields.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QUuid>

#include <random>

using namespace std::chrono_literals;

namespace verallo::test {
namespace {

Json resultOf(const OutboxOp& op) {
    return Json::parse(op.result.value_or(QString()).toStdString(), nullptr, false);
}

// The engine alone: kinds that only name their procedure, and one refresh that counts its runs and copies the
// server's products into the mirror (the products feature's own refresh is tested with it). What a kind adds
// of its own is tested with the feature that registers it.
class EngineTest : public SyncTest {
protected:
    void SetUp() override {
        outboxKinds().clear();
        // The server's procedure wants the sale's origin; the sales feature's rule for it is tested there.
        OutboxKind sale{QStringLiteral("create_sale"), QStringLiteral("create_sale")};
        sale.prepare = [](const OutboxOp&, Json& payload) { payload["p_origin"] = "online"; };
        outboxKinds().add(sale);
        outboxKinds().addRefresh(SyncRefresh{
            QStringLiteral("count"), {}, [this](SyncContext, QString) { return countRefresh(); }});
        SyncTest::SetUp();
    }
    void TearDown() override {
        SyncTest::TearDown();
        outboxKinds().clear();
    }

    QCoro::Task<> countRefresh() {
        ++refreshes;
        if (refreshFails)
            throw StateError(QStringLiteral("REFRESH_DOWN"));
        ApiQuery query = client->from(QStringLiteral("products"))
                             .select(QStringLiteral("id,business_id,name,unit,allows_fraction,price_cup,"
                                                    "stock_quantity,min_stock,is_active,updated_at"));
        query.eq(QStringLiteral("business_id"), sstr(business()));
        const std::vector<Json> rows = co_await query;
        co_await db->batch([&rows](Batch& batch) {
            for (const Json& row : rows) {
                const auto text = [&row](const char* key) { return jsonText(row[key]); };
                batch.insertOnConflictUpdate(
                    LocalProducts(),
                    LocalProductChanges::insert(
                        text("id"), text("business_id"), text("name"), text("unit"),
                        row["allows_fraction"].get<bool>(), decimalFromJson(row["price_cup"]),
                        decimalFromJson(row["stock_quantity"]), decimalFromJson(row["min_stock"]),
                        row["is_active"].get<bool>(), *parseServerTime(row["updated_at"])));
            }
        });
    }

    // Makes the database refuse to store `opId` as synced, the way a full disk would, from another
    // connection; `on` false takes the refusal away.
    void refuseSyncedAnswerOf(const QString& opId, bool on) {
        SQLite::Database raw(sstr(folder.filePath(QStringLiteral("verallo.sqlite"))), SQLite::OPEN_READWRITE);
        if (on)
            raw.exec(sstr(QStringLiteral("CREATE TRIGGER refuse_answer BEFORE UPDATE OF status ON outbox_ops "
                                         "WHEN NEW.id = '%1' AND NEW.status = 'synced' "
                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                              .arg(opId)));
        else
            raw.exec("DROP TRIGGER refuse_answer");
    }

    int refreshes = 0;
    bool refreshFails = false;
};

TEST_F(EngineTest, SendsQueuedSaleMovesStockAndStoresTheAnswer) {
    const QString id = enqueueSale(0, 2);
    const SyncReport report = runPass();
    EXPECT_EQ(report, (SyncReport{1, 0, false}));
    const OutboxOp sent = op(id);
    EXPECT_EQ(sent.status, OutboxStatus::Synced);
    EXPECT_EQ(resultOf(sent)["sale_number"], 1);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 46);
    EXPECT_FALSE(syncOffline().value());
    EXPECT_TRUE(await(db->getValue(kv::lastSyncOk.name())).has_value());
    // The refreshes ran after the rows.
    EXPECT_EQ(refreshes, 1);
    expectConverged();
}

TEST_F(EngineTest, LostAnswerIsResentWithTheSameKeyAndMakesOneSale) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::committedThenDropped());
    const QString id = enqueueSale(0, 1);
    EXPECT_TRUE(runPass().offline);
    EXPECT_EQ(sales(), 1u); // the server did commit it
    EXPECT_EQ(op(id).status, OutboxStatus::Pending);

    backend.clearFaults();
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    EXPECT_EQ(sales(), 1u);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 47);
    const OutboxOp sent = op(id);
    EXPECT_EQ(sent.status, OutboxStatus::Synced);
    EXPECT_EQ(resultOf(sent)["sale_number"], backend.table("sales")[0]["sale_number"]);
    expectConverged();
}

struct TransientCase {
    const char* name;
    Fault fault;
    bool hangs;
};

class TransientFailure : public EngineTest, public ::testing::WithParamInterface<TransientCase> {};

TEST_P(TransientFailure, LeavesTheRowQueuedWithAGrowingDelayAndStopsThePass) {
    backend.addFault("POST", rpcPath("create_sale"), GetParam().fault);
    const QString first = enqueueSale(0, 1);
    const QString second = enqueueSale(1, 1);

    const std::chrono::seconds expected[] = {10s, 20s, 40s, 60s, 60s};
    for (int attempt = 1; attempt <= 5; ++attempt) {
        auto pass = sync->run(business(), true);
        if (GetParam().hangs) {
            ASSERT_TRUE(runUntil([&] { return calls("create_sale") == attempt; }));
            clock.advance(kSyncCallLimit);
        }
        ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
        EXPECT_EQ(pass.result(), (SyncReport{0, 0, true}));
        const OutboxOp row = op(first);
        EXPECT_EQ(row.status, OutboxStatus::Pending);
        EXPECT_EQ(row.attempts, attempt);
        ASSERT_TRUE(row.nextAttemptAt.has_value());
        EXPECT_EQ(clock.now().secsTo(*row.nextAttemptAt), expected[attempt - 1].count());
        EXPECT_FALSE(row.lastError.value_or(QString()).isEmpty());
        EXPECT_TRUE(syncOffline().value());
    }
    // The row behind it waited its turn.
    EXPECT_EQ(op(second).attempts, 0);
    EXPECT_EQ(op(second).status, OutboxStatus::Pending);
    // A timed pass leaves the row until its next attempt is due, and the rows behind it with it: a later
    // row may need it on the server first.
    backend.clearFaults();
    backend.releaseHangingConnections();
    EXPECT_EQ(runPass(false), (SyncReport{0, 0, false}));
    EXPECT_EQ(op(first).status, OutboxStatus::Pending);
    EXPECT_EQ(op(second).status, OutboxStatus::Pending);
    EXPECT_EQ(op(second).attempts, 0);
    clock.advance(60s);
    EXPECT_EQ(runPass(false), (SyncReport{2, 0, false}));
    EXPECT_EQ(op(first).status, OutboxStatus::Synced);
    EXPECT_EQ(op(second).status, OutboxStatus::Synced);
    EXPECT_FALSE(syncOffline().value());
    expectConverged();
}

INSTANTIATE_TEST_SUITE_P(Sync, TransientFailure,
                         ::testing::Values(TransientCase{"hang", Fault::hanging(), true},
                                           TransientCase{
                                               "server_error",
                                               Fault::answer(503, Json{{"message", "upstream down"}}), false},
                                           TransientCase{"no_network", Fault::dropped(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first pass after a start and every periodic pass keep the queue's order: nothing of the business goes
// ahead of a row waiting out its backoff, whoever else waits behind it. Rows of another business do go.
TEST_F(EngineTest, ARowInBackoffHoldsTheRowsBehindItInTheTimedPasses) {
    outboxKinds().add(OutboxKind{QStringLiteral("undo_sale"), QStringLiteral("undo_sale")});
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    const QString sale = enqueueSale(0, 1);
    EXPECT_TRUE(runPass(true).offline);
    const QString undo = enqueue(QStringLiteral("undo_sale"), Json{{"p_idempotency_key", sstr(sale)}});
    const QString later = enqueueSale(1, 1);

    await(sync->start(business()));
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    clock.advance(SyncService::kPeriod / 12);
    for (const QString& id : {undo, later})
        EXPECT_EQ(op(id).attempts, 0) << id.toStdString();
    EXPECT_EQ(calls("undo_sale"), 0);
    EXPECT_EQ(calls("create_sale"), 1);

    // Its backoff over, the next periodic pass sends the three in their order.
    clock.advance(SyncService::kPeriod);
    ASSERT_TRUE(runUntil([&] { return op(later).status == OutboxStatus::Synced; }));
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    EXPECT_EQ(op(undo).status, OutboxStatus::Synced);
    EXPECT_EQ(backend.table("sales")[0]["status"], "undone");
    expectConverged();
}

// A refusal saying that what the row acts on is not on the server yet waits, while an earlier row of the
// business that could bring it is still unsent; it is final once nothing earlier can.
TEST_F(EngineTest, ANotThereYetRefusalWaitsForTheEarlierRowAndIsFinalWithoutOne) {
    OutboxKind undoKind{QStringLiteral("undo_sale"), QStringLiteral("undo_sale")};
    undoKind.waitsFor = {QStringLiteral("SALE_NOT_FOUND")};
    outboxKinds().add(undoKind);
    const QString sale = enqueueSale(6, 5); // 3 in stock: the sale waits for the user
    const QString undo = enqueue(QStringLiteral("undo_sale"), Json{{"p_idempotency_key", sstr(sale)}});
    const QString fine = enqueueSale(1, 1);
    EXPECT_EQ(runPass(true), (SyncReport{1, 1, false}));
    EXPECT_EQ(op(sale).status, OutboxStatus::Conflict);
    // Neither failed nor holding the queue: the rows behind it went.
    EXPECT_EQ(op(undo).status, OutboxStatus::Pending);
    EXPECT_FALSE(op(undo).nextAttemptAt.has_value());
    EXPECT_EQ(op(undo).lastError, QStringLiteral("SALE_NOT_FOUND"));
    EXPECT_EQ(op(fine).status, OutboxStatus::Synced);

    // The user resolves the sale: it goes, and its undo right after it.
    await(sync->forceWithNegativeStock(op(sale), true));
    runPass(true);
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
    EXPECT_EQ(op(undo).status, OutboxStatus::Synced);
    EXPECT_EQ(serverProduct(6)["stock_quantity"], 3);

    // Nothing earlier could bring the sale an undo names: refused for good.
    const QString orphan = enqueue(QStringLiteral("undo_sale"), Json{{"p_idempotency_key", "never-sold"}});
    runPass(true);
    EXPECT_EQ(op(orphan).status, OutboxStatus::Failed);
    expectConverged();
}

// The menu of the sync screen keeps its copy of the row: a stale "Reintentar" must not send it again.
TEST_F(EngineTest, AStaleRetryOfARowSentMeanwhileSendsNothing) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    const QString id = enqueueSale(0, 1);
    runPass(true);
    const OutboxOp seen = op(id);
    ASSERT_EQ(seen.status, OutboxStatus::Pending);
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    await(sync->retryNow(seen));
    await(sync->forceWithNegativeStock(seen, true));
    EXPECT_EQ(op(id).status, OutboxStatus::Synced);
    EXPECT_EQ(runPass(true), (SyncReport{0, 0, false}));
    EXPECT_EQ(calls("create_sale"), 2);
    expectConverged();
}

TEST_F(EngineTest, ConflictAndFinalCodesStopOnlyTheirRow) {
    const QString tooMany = enqueueSale(6, 10); // 3 in stock
    const QString empty = enqueue(QStringLiteral("create_sale"),
                                  Json{{"p_idempotency_key", "k-empty"}, {"p_items", Json::array()}});
    const QString fine = enqueueSale(1, 1);

    EXPECT_EQ(runPass(), (SyncReport{1, 1, false}));
    const OutboxOp conflict = op(tooMany);
    EXPECT_EQ(conflict.status, OutboxStatus::Conflict);
    EXPECT_EQ(conflict.lastError, QStringLiteral("INSUFFICIENT_STOCK"));
    EXPECT_FALSE(conflict.nextAttemptAt.has_value());
    EXPECT_EQ(conflict.attempts, 1);
    EXPECT_EQ(op(empty).status, OutboxStatus::Failed);
    EXPECT_EQ(op(empty).lastError, QStringLiteral("EMPTY_CART"));
    EXPECT_EQ(op(fine).status, OutboxStatus::Synced);
    EXPECT_FALSE(syncOffline().value());
    expectConverged();
}

TEST_F(EngineTest, PermanentSqlStateFailsWithMessageAndDetails) {
    backend.addFault(
        "POST", rpcPath("create_sale"),
        Fault::answer(409, Json{{"message", "duplicate key"}, {"code", "23505"}, {"details", "Key (id)"}}));
    const QString id = enqueueSale(0, 1);
    EXPECT_EQ(runPass(), (SyncReport{0, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Failed);
    EXPECT_EQ(op(id).lastError, QStringLiteral("duplicate key Key (id)"));
    expectConverged();
}

TEST_F(EngineTest, ClaimedRowOfADeadProcessIsRecoveredAtStartAndNotDoubled) {
    const QString id = enqueueSale(0, 3);
    // The ended process had sent it (the server committed) but never stored the answer.
    Json payload = Json::parse(op(id).payload.toStdString());
    payload["p_origin"] = "online";
    await(client->rpc(QStringLiteral("create_sale"), payload).future().task());
    ASSERT_TRUE(await(db->claimOp(id)));

    await(sync->start(business()));
    ASSERT_TRUE(runUntil([&] { return op(id).status == OutboxStatus::Synced; }));
    runUntil([&] { return !sync->isRunning(); });
    EXPECT_EQ(sales(), 1u);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 45);
    EXPECT_EQ(resultOf(op(id))["sale_number"], 1);
    expectConverged();
}

TEST_F(EngineTest, RepeatedStartDoesNotResetARowInFlight) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::hanging(1));
    const QString id = enqueueSale(0, 1);
    await(sync->start(business()));
    ASSERT_TRUE(runUntil([&] { return calls("create_sale") == 1; }));
    EXPECT_EQ(op(id).status, OutboxStatus::Syncing);

    await(sync->start(business()));
    EXPECT_EQ(op(id).status, OutboxStatus::Syncing);
    clock.advance(kSyncCallLimit);
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    // Only the one request went out; the row waits for its retry.
    EXPECT_EQ(calls("create_sale"), 1);
    EXPECT_EQ(op(id).status, OutboxStatus::Pending);
    EXPECT_EQ(op(id).attempts, 1);
}

TEST_F(EngineTest, ForcedCallerDuringAPassGetsAPassThatSeesItsRow) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::delayed(5000, 1));
    enqueueSale(0, 1);
    auto first = sync->run(business());
    ASSERT_TRUE(runUntil([&] { return calls("create_sale") == 1; }));

    const QString late = enqueueSale(1, 1);
    auto joined = sync->run(business());
    auto forced = sync->run(business(), true);
    EXPECT_TRUE(joined.sameAs(first));
    EXPECT_FALSE(forced.sameAs(first));

    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return forced.isReady(); }));
    EXPECT_EQ(first.result(), (SyncReport{1, 0, false}));
    EXPECT_EQ(forced.result(), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(late).status, OutboxStatus::Synced);
    expectConverged();
}

TEST_F(EngineTest, RowsOfOtherBusinessesAndUsersAreLeftAlone) {
    const QString otherBusiness = enqueue(QStringLiteral("create_sale"), Json{{"p_idempotency_key", "a"}}, {},
                                          QStringLiteral("another-business"));
    const QString otherUser = enqueue(QStringLiteral("create_sale"), Json{{"p_idempotency_key", "b"}}, {}, {},
                                      QStringLiteral("someone"));
    EXPECT_EQ(runPass(true), (SyncReport{0, 0, false}));
    EXPECT_EQ(calls("create_sale"), 0);
    EXPECT_EQ(op(otherBusiness).status, OutboxStatus::Pending);
    EXPECT_EQ(op(otherUser).status, OutboxStatus::Pending);
    expectConverged();
}

TEST_F(EngineTest, UnknownKindFailsWithoutACall) {
    const QString id = enqueue(QStringLiteral("drop_everything"), Json{{"p_id", "x"}});
    const QString after = enqueueSale(0, 1);
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Failed);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath("drop_everything")), 0);
    EXPECT_EQ(op(after).status, OutboxStatus::Synced);
    expectConverged();
}

TEST_F(EngineTest, TheAnswerHookSeesTheServersAnswer) {
    std::vector<Json> answers;
    OutboxKind sale = *outboxKinds().find(QStringLiteral("create_sale"));
    sale.onAnswer = [&answers](SyncContext, OutboxOp, Json answer) -> QCoro::Task<> {
        answers.push_back(answer);
        co_return;
    };
    outboxKinds().add(sale);
    const QString id = enqueueSale(0, 1);
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["sale_number"], 1);
    EXPECT_EQ(resultOf(op(id))["sale_number"], 1);
    expectConverged();
}

TEST_F(EngineTest, AFailingRefreshLeavesThePassOfflineButTheRowsSent) {
    refreshFails = true;
    const QString id = enqueueSale(0, 1);
    EXPECT_EQ(runPass(), (SyncReport{1, 0, true}));
    EXPECT_TRUE(syncOffline().value());
    EXPECT_EQ(op(id).status, OutboxStatus::Synced);
    EXPECT_FALSE(await(db->getValue(kv::lastSyncOk.name())).has_value());
    EXPECT_THROW(await(sync->refresh(QStringLiteral("nothing"), business())), StateError);
}

TEST_F(EngineTest, DiscardOnlyTouchesUnsentRows) {
    const QString sent = enqueueSale(0, 1);
    runPass();
    EXPECT_EQ(await(sync->discard(sent)), 0);
    EXPECT_EQ(op(sent).status, OutboxStatus::Synced);

    const QString queued = enqueueSale(0, 1);
    EXPECT_EQ(await(sync->discard(queued)), 1);
    EXPECT_EQ(op(queued).status, OutboxStatus::Failed);
    EXPECT_EQ(op(queued).lastError, QStringLiteral("Descartada por el usuario"));
    expectConverged();
}

TEST_F(EngineTest, NegativeStockIsForAdminsOnly) {
    const QString id = enqueueSale(6, 5); // 3 in stock
    runPass();
    ASSERT_EQ(op(id).status, OutboxStatus::Conflict);

    EXPECT_THROW(await(sync->forceWithNegativeStock(op(id), false)), StateError);
    EXPECT_EQ(op(id).status, OutboxStatus::Conflict);

    await(sync->forceWithNegativeStock(op(id), true));
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    EXPECT_EQ(serverProduct(6)["stock_quantity"], -2);
    expectConverged();
}

TEST_F(EngineTest, RetryNowMakesAWaitingRowDue) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    const QString id = enqueueSale(0, 1);
    runPass();
    ASSERT_TRUE(op(id).nextAttemptAt.has_value());
    await(sync->retryNow(op(id)));
    EXPECT_FALSE(op(id).nextAttemptAt.has_value());
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    expectConverged();
}

// The answer of the first sale cannot be stored (the write that would also claim the second fails). The
// pass ends with the error; no sale is lost or made twice, and the next start sends everything.
TEST_F(EngineTest, ALocalWriteFailingMidPassLosesNothingAndSendsNothingTwice) {
    const QString first = enqueueSale(0, 1);
    const QString second = enqueueSale(1, 1);
    const QString third = enqueueSale(2, 1);
    refuseSyncedAnswerOf(first, true);

    EXPECT_THROW(runPass(), DatabaseException);
    EXPECT_EQ(sales(), 1u);
    EXPECT_EQ(op(third).status, OutboxStatus::Pending);

    refuseSyncedAnswerOf(first, false);
    await(sync->start(business()));
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    EXPECT_EQ(calls("create_sale"), 4); // the first resent with its key, the two others once
    for (const QString& id : {first, second, third})
        EXPECT_EQ(op(id).status, OutboxStatus::Synced);
    expectConverged();
}

// The same failure, with the rows put back in the queue as soon as the pass ends by the error, without
// waiting for a restart.
TEST_F(EngineTest, ALocalWriteFailingMidPassPutsItsRowsBackAtOnce) {
    const QString first = enqueueSale(0, 1);
    const QString second = enqueueSale(1, 1);
    enqueueSale(2, 1);
    refuseSyncedAnswerOf(first, true);
    EXPECT_THROW(runPass(), DatabaseException);
    refuseSyncedAnswerOf(first, false);
    EXPECT_EQ(op(first).status, OutboxStatus::Pending);
    EXPECT_EQ(op(second).status, OutboxStatus::Pending);
    runPass(true);
    expectConverged();
}

// A lost connection is looked at again within a second by a light pass, which sends nothing that waits out
// its backoff; the first one that gets through sends the whole queue at once.
TEST_F(EngineTest, WhileOfflineALightPassNoticesTheReturnWithinASecondAndSendsTheQueue) {
    await(sync->start(business()));
    runUntil([&] { return !sync->isRunning(); });
    const QString first = enqueueSale(0, 1);
    const QString second = enqueueSale(1, 1);
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "down"}}));
    backend.addFault("GET", "/rest/v1/products", Fault::answer(503, Json{{"message", "down"}}));
    EXPECT_TRUE(runPass(true).offline);
    EXPECT_EQ(calls("create_sale"), 1);

    const int looked = refreshes;
    clock.advance(SyncService::kProbeDelays[0]);
    ASSERT_TRUE(runUntil([&] { return refreshes > looked && !sync->isRunning(); }));
    EXPECT_EQ(calls("create_sale"), 1) << "the light pass sent a row waiting out its backoff";
    EXPECT_TRUE(syncOffline().value());

    backend.clearFaults();
    clock.advance(SyncService::kProbeDelays[1]);
    ASSERT_TRUE(runUntil([&] { return op(second).status == OutboxStatus::Synced; }));
    EXPECT_EQ(op(first).status, OutboxStatus::Synced);
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    EXPECT_FALSE(syncOffline().value());
    expectConverged();

    // Back online, nothing looks any more.
    const int after = refreshes;
    clock.advance(10s);
    runUntil([&] { return !sync->isRunning(); });
    EXPECT_EQ(refreshes, after);
}

// A server that answers reads but keeps refusing the rows for a while: the return is forced once, then the
// rows keep their backoff.
TEST_F(EngineTest, AServerThatKeepsRefusingTheRowsGetsThemOnceMoreNotEverySecond) {
    await(sync->start(business()));
    runUntil([&] { return !sync->isRunning(); });
    enqueueSale(0, 1);
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}));
    EXPECT_TRUE(runPass(true).offline);
    for (int i = 0; i < 8; ++i) {
        clock.advance(SyncService::kProbeDelays[2]);
        runUntil([&] { return !sync->isRunning(); });
    }
    EXPECT_EQ(calls("create_sale"), 2);
}

TEST_F(EngineTest, PeriodicPassRunsOnlyInTheForegroundOrUnknownState) {
    await(sync->start(business()));
    runUntil([&] { return !sync->isRunning(); });
    const QString id = enqueueSale(0, 1);

    lifecycle->setState(Qt::ApplicationSuspended);
    clock.advance(SyncService::kPeriod);
    runUntil([&] { return !sync->isRunning(); });
    EXPECT_EQ(op(id).status, OutboxStatus::Pending);

    lifecycle->setState(Qt::ApplicationActive);
    clock.advance(SyncService::kPeriod);
    ASSERT_TRUE(runUntil([&] { return op(id).status == OutboxStatus::Synced; }));
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    expectConverged();
}

// Claimed only when it is about to go: while the row before it is on the wire, the user can still withdraw
// it.
TEST_F(EngineTest, ARowBehindTheOneOnTheWireStaysPendingAndCanBeWithdrawn) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::hanging(1));
    const QString first = enqueueSale(0, 1);
    const QString second = enqueueSale(1, 1);
    auto pass = sync->run(business(), true);
    ASSERT_TRUE(runUntil([&] { return calls("create_sale") == 1; }));
    EXPECT_EQ(op(first).status, OutboxStatus::Syncing);
    EXPECT_EQ(op(second).status, OutboxStatus::Pending);
    EXPECT_EQ(await(sync->discard(second)), 1);

    clock.advance(kSyncCallLimit);
    ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
    EXPECT_EQ(pass.result(), (SyncReport{0, 0, true}));
    EXPECT_EQ(op(first).status, OutboxStatus::Pending);
    EXPECT_EQ(op(second).status, OutboxStatus::Failed);
    EXPECT_EQ(op(second).lastError, QStringLiteral("Descartada por el usuario"));
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    EXPECT_EQ(calls("create_sale"), 2);
    expectConverged();
}

TEST_F(EngineTest, SevenHungPassesInARowDoNotWedgeTheQueue) {
    const QString id = enqueueSale(0, 1);
    for (int attempt = 1; attempt <= 7; ++attempt) {
        backend.addFault("POST", rpcPath("create_sale"), Fault::hanging(1));
        auto pass = sync->run(business(), true);
        ASSERT_TRUE(runUntil([&] { return calls("create_sale") == attempt; }))
            << "attempt " << attempt << " never reached the server";
        clock.advance(kSyncCallLimit);
        ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
        EXPECT_TRUE(pass.result().offline);
    }
    EXPECT_EQ(client->requestsInFlight(), 0);
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Synced);
    expectConverged();
}

// A proxy's page with a 200 is no answer: the sale stays queued and is sent again with its key.
TEST_F(EngineTest, ATwoHundredThatIsNotJsonIsATransientFailureNeverASuccess) {
    backend.addFault("POST", rpcPath("create_sale"),
                     Fault::raw(200, "<html><body>Portal cautivo</body></html>", "text/html", 1));
    const QString id = enqueueSale(0, 1);
    EXPECT_EQ(runPass(true), (SyncReport{0, 0, true}));
    EXPECT_EQ(op(id).status, OutboxStatus::Pending);
    EXPECT_EQ(op(id).attempts, 1);
    EXPECT_FALSE(op(id).result.has_value());
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Synced);
    expectConverged();
}

// A row that can never succeed fails with its reason, and the rows behind it still go.
TEST_F(EngineTest, ARowThatCanNeverSucceedFailsAndTheQueueGoesOn) {
    const auto raw = [this](const QString& payload) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        await(db->enqueue(OutboxOpChanges::insert(id, business(), shop.userId, QStringLiteral("create_sale"),
                                                  payload, clock.now(), clock.now())));
        return id;
    };
    const QString notJson = raw(QStringLiteral("{\"p_items\": [unfinished"));
    const QString notAnObject = raw(QStringLiteral("[1, 2]"));
    const QString tooDeep = raw(QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')));
    const QString tooLarge = enqueueSale(0, 1);
    const QString fine = enqueueSale(1, 1);
    backend.addFault("POST", rpcPath("create_sale"),
                     Fault::raw(413, "<html><h1>413 Request Entity Too Large</h1></html>", "text/html", 1));

    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    for (const QString& id : {notJson, notAnObject, tooDeep}) {
        EXPECT_EQ(op(id).status, OutboxStatus::Failed);
        EXPECT_TRUE(op(id).lastError.value_or(QString()).startsWith(QStringLiteral("UNREADABLE_PAYLOAD")))
            << op(id).lastError.value_or(QString()).toStdString();
    }
    EXPECT_EQ(op(tooLarge).status, OutboxStatus::Failed);
    EXPECT_EQ(op(tooLarge).lastError, QStringLiteral("Payload Too Large"));
    EXPECT_EQ(op(fine).status, OutboxStatus::Synced);
    EXPECT_EQ(calls("create_sale"), 2);
    expectConverged();
}

// Rows an ended process left "syncing" return to the queue at the first start, even while a pass of this run
// is sending a row of its own (which stays as it is), and before the realtime room is listened to.
TEST_F(EngineTest, TheFirstStartRecoversLeftoversEvenDuringAPassAndBeforeListening) {
    const QString onTheWire = enqueueSale(0, 1);
    clock.advance(1s);
    const QString leftover = enqueueSale(1, 1);
    ASSERT_TRUE(await(db->claimOp(leftover)));
    backend.addFault("POST", rpcPath("create_sale"), Fault::hanging(1));
    auto pass = sync->run(business(), true);
    ASSERT_TRUE(runUntil([&] { return calls("create_sale") == 1; }));
    ASSERT_EQ(op(onTheWire).status, OutboxStatus::Syncing);

    std::optional<QString> leftoverWhenListening;
    outboxKinds().addRefresh(SyncRefresh{QStringLiteral("live"), QStringLiteral("products"),
                                         [](SyncContext, QString) -> QCoro::Task<> { co_return; }});
    const QString file = folder.filePath(QStringLiteral("verallo.sqlite"));
    sync->setRealtimeEvents([&, file](const QString&, std::function<void(const QString&)>) {
        // Read from the file itself: what is committed when the room is listened to.
        SQLite::Database raw(sstr(file), SQLite::OPEN_READONLY);
        SQLite::Statement read(raw, "SELECT status FROM outbox_ops WHERE id = ?");
        read.bind(1, sstr(leftover));
        if (read.executeStep())
            leftoverWhenListening = qstr(read.getColumn(0).getString());
        return CancelHandle();
    });
    await(sync->start(business()));
    EXPECT_EQ(leftoverWhenListening, QStringLiteral("pending"));
    EXPECT_EQ(op(onTheWire).status, OutboxStatus::Syncing);

    clock.advance(kSyncCallLimit);
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    EXPECT_EQ(runPass(true), (SyncReport{2, 0, false}));
    EXPECT_EQ(sales(), 2u);
    expectConverged();
}

// Two copies of the program on one file: the other holds the write lock while an answer must be stored. The
// pass fails, and the row it could not settle goes back to the queue as soon as the file is free.
TEST_F(EngineTest, ALockedDatabaseLeavesNoRowSyncing) {
    EXPECT_EQ(await(db->customSelect(QStringLiteral("PRAGMA busy_timeout")))[0].begin().value(),
              SqlValue(qint64(5000)));
    await(db->setBusyTimeout(50));
    backend.addFault("POST", rpcPath("create_sale"), Fault::delayed(5000, 1));
    const QString id = enqueueSale(0, 1);
    auto pass = sync->run(business(), true);
    ASSERT_TRUE(runUntil([&] { return calls("create_sale") == 1; }));

    SQLite::Database other(sstr(folder.filePath(QStringLiteral("verallo.sqlite"))), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
    EXPECT_THROW(pass.result(), DatabaseException);
    other.exec("ROLLBACK");

    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Synced);
    EXPECT_EQ(sales(), 1u);
    for (const OutboxOp& row : await(db->select(db->outboxOps)))
        EXPECT_NE(row.status, OutboxStatus::Syncing);
    expectConverged();
}

// A file from a newer version may hold a status this one does not know: that row is left out and reported,
// and the rest of the queue is listed and sent.
TEST_F(EngineTest, ARowWithAnUnknownStatusIsSkippedAndReported) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    const QString future = enqueueSale(0, 1);
    const QString mine = enqueueSale(1, 1);
    {
        SQLite::Database raw(sstr(folder.filePath(QStringLiteral("verallo.sqlite"))), SQLite::OPEN_READWRITE);
        SQLite::Statement set(raw, "UPDATE outbox_ops SET status = 'archived' WHERE id = ?");
        set.bind(1, sstr(future));
        set.exec();
    }
    QList<OutboxOp> unsent;
    auto watch = db->watchUnsynced(business(), shop.userId).listen([&](const QList<OutboxOp>& rows) {
        unsent = rows;
    });
    ASSERT_TRUE(runUntil([&] { return unsent.size() == 1; }));
    EXPECT_EQ(unsent[0].id, mine);
    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const QString& line) {
        return line.contains(future) && line.contains(QStringLiteral("archived"));
    })) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A realtime event, a pass and a screen may all ask for the same refresh: it never runs beside itself.
// Callers that come while it runs share one more run after it.
TEST_F(EngineTest, ARefreshNeverRunsBesideItselfAndLateCallersShareOneMoreRun) {
    int runs = 0;
    int running = 0;
    int mostAtOnce = 0;
    std::vector<Promise<void>> gates;
    outboxKinds().addRefresh(
        SyncRefresh{QStringLiteral("counted"), {}, [&](SyncContext, QString) -> QCoro::Task<> {
                        ++runs;
                        mostAtOnce = std::max(mostAtOnce, ++running);
                        gates.emplace_back();
                        co_await gates.back().future();
                        --running;
                    }});
    // A copy: releasing a run may start the next one, which adds its own gate.
    const auto release = [&](size_t run) {
        Promise<void> gate = gates.at(run);
        gate.complete();
    };
    auto first = SharedFuture<void>::start(sync->refresh(QStringLiteral("counted"), business()));
    ASSERT_EQ(runs, 1);
    auto second = SharedFuture<void>::start(sync->refresh(QStringLiteral("counted"), business()));
    auto third = SharedFuture<void>::start(sync->refresh(QStringLiteral("counted"), business()));
    auto pass = sync->run(business(), true);
    EXPECT_EQ(runs, 1);

    release(0);
    ASSERT_TRUE(runUntil([&] { return first.isReady() && runs == 2; }));
    EXPECT_FALSE(second.isReady());
    release(1);
    ASSERT_TRUE(runUntil([&] { return second.isReady() && third.isReady(); }));
    // The pass joins the run queued when it reaches its refreshes (the second, or a third after it).
    ASSERT_TRUE(runUntil([&] {
        for (size_t run = 0; run < gates.size(); ++run)
            release(run);
        return pass.isReady();
    }));
    EXPECT_FALSE(pass.result().offline);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_LE(runs, 3);
}

// Many sales through a random schedule of dropped requests, answers lost after the commit, hangs past the
// limit and 503s: in the end the server holds each sale exactly once and every row is synced.
TEST_F(EngineTest, ManySalesThroughRandomFaultsEndExactlyOnceAndAllSynced) {
    for (int index = 0; index < 3; ++index)
        serverProduct(index)["stock_quantity"] = 100000;
    std::mt19937 random(20261218);
    std::vector<QString> ids;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        for (int k = 0; k < 4; ++k)
            ids.push_back(enqueueSale(int(random() % 3), 1));
        backend.clearFaults();
        const int fault = int(random() % 5);
        const auto add = [&](Fault f) { backend.addFault("POST", rpcPath("create_sale"), std::move(f)); };
        if (fault == 0)
            add(Fault::dropped(1 + int(random() % 2)));
        else if (fault == 1)
            add(Fault::committedThenDropped(1 + int(random() % 2)));
        else if (fault == 2)
            add(Fault::hanging(1));
        else if (fault == 3)
            add(Fault::answer(503, Json{{"message", "Service Unavailable"}}, 1));
        const int before = calls("create_sale");
        auto pass = sync->run(business(), true);
        if (fault == 2) {
            ASSERT_TRUE(runUntil([&] { return calls("create_sale") > before; }));
            clock.advance(kSyncCallLimit);
        }
        ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
        clock.advance(1s);
    }
    backend.clearFaults();
    for (int attempt = 0; attempt < 3 && runPass(true).offline; ++attempt) {
    }
    for (const QString& id : ids)
        EXPECT_EQ(op(id).status, OutboxStatus::Synced) << id.toStdString();
    EXPECT_EQ(sales(), ids.size());
    expectConverged();
}

// The service may be destroyed at any point of a pass (the user signs out): nothing that resumes afterwards
// may touch it. AddressSanitizer watches.
TEST_F(EngineTest, DestroyingTheServiceDuringAPassTouchesNothingFreed) {
    enum class Point { readingTheQueue, onTheWire, inTheAnswerHook, inTheRefusalHook, inTheRefresh };
    Point holdAt = Point::readingTheQueue;
    bool held = false;
    Promise<void> gate;
    const auto holdIf = [&](Point point) -> QCoro::Task<> {
        if (holdAt != point)
            co_return;
        held = true;
        co_await gate.future();
    };
    outboxKinds().addRefresh(SyncRefresh{
        QStringLiteral("held"), {}, [&](SyncContext, QString) { return holdIf(Point::inTheRefresh); }});
    OutboxKind sale = *outboxKinds().find(QStringLiteral("create_sale"));
    sale.onAnswer = [&](SyncContext, OutboxOp, Json) { return holdIf(Point::inTheAnswerHook); };
    sale.onRefused = [&](SyncContext, OutboxOp) { return holdIf(Point::inTheRefusalHook); };
    outboxKinds().add(sale);

    for (const Point point :
         {Point::readingTheQueue, Point::onTheWire, Point::inTheAnswerHook, Point::inTheRefresh}) {
        SCOPED_TRACE(int(point));
        holdAt = point;
        held = false;
        gate = Promise<void>();
        backend.clearFaults();
        if (point == Point::onTheWire)
            backend.addFault("POST", rpcPath("create_sale"), Fault::delayed(5000, 1));
        // More than the 3 in stock: refused with a conflict.
        enqueueSale(6, point == Point::inTheRefusalHook ? 10 : 1);
        auto pass = sync->run(business(), true);
        if (point == Point::onTheWire)
            ASSERT_TRUE(runUntil([&] { return calls("create_sale") == 1; }));
        else if (point != Point::readingTheQueue)
            ASSERT_TRUE(runUntil([&] { return held; }));
        sync.reset();
        clock.advance(5s);
        gate.complete();
        ASSERT_TRUE(runUntil([&] { return pass.isReady() && client->requestsInFlight() == 0; }));
        await(db->getValue(QStringLiteral("drain")));
        sync = std::make_unique<SyncService>(*db, *client, lifecycle);
    }
}

} // namespace
} // namespace verallo::test
