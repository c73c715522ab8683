#include "sync_fixture.h"

#include "core/database/key_value_keys.h"

using namespace std::chrono_literals;

namespace verallo::test {
namespace {

Json resultOf(const OutboxOp& op) {
    return Json::parse(op.result.value_or(QString()).toStdString(), nullptr, false);
}

TEST_F(SyncTest, SendsQueuedSaleMovesStockAndStoresTheAnswer) {
    const QString id = enqueueSale(0, 2);
    const SyncReport report = runPass();
    EXPECT_EQ(report, (SyncReport{1, 0, false}));
    const OutboxOp sent = op(id);
    EXPECT_EQ(sent.status, OutboxStatus::Synced);
    EXPECT_EQ(resultOf(sent)["sale_number"], 1);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 46);
    EXPECT_FALSE(syncOffline().value());
    EXPECT_TRUE(await(db->getValue(kv::lastSyncOk)).has_value());
    // The mirror was refreshed after the rows.
    EXPECT_EQ(await(db->select(db->localProducts)).size(), 7);
}

TEST_F(SyncTest, LostAnswerIsResentWithTheSameKeyAndMakesOneSale) {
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
}

struct TransientCase {
    const char* name;
    Fault fault;
    bool hangs;
};

class TransientFailure : public SyncTest, public ::testing::WithParamInterface<TransientCase> {};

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
    // A timed pass skips the row until its next attempt is due; the rows behind it go.
    backend.clearFaults();
    backend.releaseHangingConnections();
    EXPECT_EQ(runPass(false), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(first).status, OutboxStatus::Pending);
    EXPECT_EQ(op(second).status, OutboxStatus::Synced);
    clock.advance(60s);
    EXPECT_EQ(runPass(false), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(first).status, OutboxStatus::Synced);
    EXPECT_FALSE(syncOffline().value());
}

INSTANTIATE_TEST_SUITE_P(Sync, TransientFailure,
                         ::testing::Values(TransientCase{"hang", Fault::hanging(), true},
                                           TransientCase{
                                               "server_error",
                                               Fault::answer(503, Json{{"message", "upstream down"}}), false},
                                           TransientCase{"no_network", Fault::dropped(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncTest, ConflictAndFinalCodesStopOnlyTheirRow) {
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
}

TEST_F(SyncTest, PermanentSqlStateFailsWithMessageAndDetails) {
    backend.addFault(
        "POST", rpcPath("create_sale"),
        Fault::answer(409, Json{{"message", "duplicate key"}, {"code", "23505"}, {"details", "Key (id)"}}));
    const QString id = enqueueSale(0, 1);
    EXPECT_EQ(runPass(), (SyncReport{0, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Failed);
    EXPECT_EQ(op(id).lastError, QStringLiteral("duplicate key Key (id)"));
}

TEST_F(SyncTest, ClaimedRowOfADeadProcessIsRecoveredAtStartAndNotDoubled) {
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
}

TEST_F(SyncTest, RepeatedStartDoesNotResetARowInFlight) {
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

TEST_F(SyncTest, ForcedCallerDuringAPassGetsAPassThatSeesItsRow) {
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
}

TEST_F(SyncTest, RowsOfOtherBusinessesAndUsersAreLeftAlone) {
    const QString otherBusiness = enqueue(QStringLiteral("create_sale"), Json{{"p_idempotency_key", "a"}}, {},
                                          QStringLiteral("another-business"));
    const QString otherUser = enqueue(QStringLiteral("create_sale"), Json{{"p_idempotency_key", "b"}}, {}, {},
                                      QStringLiteral("someone"));
    EXPECT_EQ(runPass(true), (SyncReport{0, 0, false}));
    EXPECT_EQ(calls("create_sale"), 0);
    EXPECT_EQ(op(otherBusiness).status, OutboxStatus::Pending);
    EXPECT_EQ(op(otherUser).status, OutboxStatus::Pending);
}

TEST_F(SyncTest, UnknownKindFailsWithoutACall) {
    const QString id = enqueue(QStringLiteral("drop_everything"), Json{{"p_id", "x"}});
    const QString after = enqueueSale(0, 1);
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    EXPECT_EQ(op(id).status, OutboxStatus::Failed);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath("drop_everything")), 0);
    EXPECT_EQ(op(after).status, OutboxStatus::Synced);
}

TEST_F(SyncTest, OriginFollowsAgeAndAttempts) {
    struct Row {
        qint64 ageSeconds;
        const char* origin;
    };
    for (const Row row : {Row{59, "online"}, Row{60, "offline"}}) {
        enqueueSale(0, 1, Json::object(), clock.now().addSecs(-row.ageSeconds));
        runPass();
        EXPECT_EQ(backend.table("sales").back()["origin"], row.origin) << row.ageSeconds;
    }
    // A retried row says offline even when young.
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    enqueueSale(0, 1);
    runPass();
    runPass(true);
    EXPECT_EQ(backend.table("sales").back()["origin"], "offline");
}

TEST_F(SyncTest, InvalidSaleTimeIsResentOnceWithoutIt) {
    const QString id = enqueueSale(0, 1, Json{{"p_sold_at", "2020-01-01T00:00:00.000Z"}});
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    EXPECT_EQ(calls("create_sale"), 2);
    EXPECT_TRUE(Json::parse(op(id).payload.toStdString())["p_sold_at"].is_null());
    EXPECT_EQ(backend.table("sales")[0]["sold_at"], sstr(clock.now().toString(Qt::ISODateWithMs)));

    // A refusal that keeps coming without a sale time is not resent again.
    backend.addFault("POST", rpcPath("create_sale"),
                     Fault::answer(400, Json{{"message", "INVALID_SOLD_AT"}}));
    const QString second = enqueueSale(0, 1);
    runPass();
    EXPECT_EQ(calls("create_sale"), 4);
    EXPECT_EQ(op(second).status, OutboxStatus::Failed);
}

TEST_F(SyncTest, ShiftAndCashMovementUseTheirProcedures) {
    enqueue(QStringLiteral("start_shift"), Json{{"p_id", "shift-1"}, {"p_opening", "100"}});
    enqueue(QStringLiteral("cash_movement"), Json{{"p_id", "move-1"},
                                                  {"p_shift", "shift-1"},
                                                  {"p_kind", "out"},
                                                  {"p_method", "cup_cash"},
                                                  {"p_amount", "25"},
                                                  {"p_reason", "hielo"}});
    EXPECT_EQ(runPass(), (SyncReport{2, 0, false}));
    EXPECT_EQ(calls("add_cash_movement"), 1);
    EXPECT_EQ(backend.table("cash_movements").size(), 1u);
}

TEST_F(SyncTest, RefusedNewProductLeavesTheMirrorButATransientFailureKeepsIt) {
    const Json product{{"p_name", "Galletas"}, {"p_price_cup", "120"}, {"p_unit", "unidad"}};
    // The same id as a server product: refused for good.
    const QString taken = productId(2);
    Json refused = product;
    refused["p_id"] = sstr(taken);
    await(db->upsertProducts(
        {LocalProductsCompanion::insert(taken, business(), "Galletas", "unidad", false, Decimal(120),
                                        Decimal(0), Decimal(0), true, clock.now())}));
    backend.addFault("GET", "/rest/v1/products", Fault::answer(503, Json{{"message", "down"}}));
    const QString id = enqueue(QStringLiteral("create_product"), refused, taken);
    runPass();
    EXPECT_EQ(op(id).status, OutboxStatus::Failed);
    EXPECT_TRUE(await(db->select(db->localProducts)).isEmpty());

    backend.addFault("POST", rpcPath("create_product"), Fault::answer(502, Json{{"message", "bad gateway"}}));
    Json fresh = product;
    fresh["p_id"] = "new-product";
    await(db->upsertProducts(
        {LocalProductsCompanion::insert("new-product", business(), "Galletas", "unidad", false, Decimal(120),
                                        Decimal(0), Decimal(0), true, clock.now())}));
    const QString pending = enqueue(QStringLiteral("create_product"), fresh, QStringLiteral("new-product"));
    EXPECT_TRUE(runPass().offline);
    EXPECT_EQ(op(pending).status, OutboxStatus::Pending);
    EXPECT_EQ(await(db->select(db->localProducts)).size(), 1);
}

TEST_F(SyncTest, DiscardOnlyTouchesUnsentRows) {
    const QString sent = enqueueSale(0, 1);
    runPass();
    EXPECT_EQ(await(sync->discard(sent)), 0);
    EXPECT_EQ(op(sent).status, OutboxStatus::Synced);

    const QString queued = enqueueSale(0, 1);
    EXPECT_EQ(await(sync->discard(queued)), 1);
    EXPECT_EQ(op(queued).status, OutboxStatus::Failed);
    EXPECT_EQ(op(queued).lastError, QStringLiteral("Descartada por el usuario"));
}

TEST_F(SyncTest, UseCurrentPricesFollowsTheQuantityTier) {
    serverProduct(0)["price_tiers"] = Json::array({Json{{"min_quantity", 6}, {"unit_price_cup", 160}},
                                                   Json{{"min_quantity", 12}, {"unit_price_cup", 150}},
                                                   Json{{"min_quantity", 24}, {"unit_price_cup", 200}}});
    const QString id = enqueueSale(0, 12);
    EXPECT_EQ(runPass(), (SyncReport{0, 1, false}));
    EXPECT_EQ(op(id).lastError, QStringLiteral("PRICE_CHANGED"));

    await(sync->useCurrentPrices(op(id), business()));
    const OutboxOp repriced = op(id);
    EXPECT_EQ(repriced.status, OutboxStatus::Pending);
    EXPECT_EQ(Json::parse(repriced.payload.toStdString())["p_items"][0]["expected_unit_price_cup"], "150");
    EXPECT_EQ(repriced.attempts, 1);
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
}

TEST(TierUnitPrice, PicksTheLargestCheaperTierAtOrBelowTheQuantity) {
    const QList<std::pair<Decimal, Decimal>> tiers = {{Decimal(6), Decimal(160)},
                                                      {Decimal(12), Decimal(150)},
                                                      {Decimal(24), Decimal(200)},
                                                      {Decimal(12), Decimal(140)}};
    struct Row {
        int quantity;
        int price;
    };
    for (const Row row : {Row{1, 180}, Row{6, 160}, Row{11, 160}, Row{12, 140}, Row{30, 140}})
        EXPECT_EQ(tierUnitPrice(Decimal(180), tiers, Decimal(row.quantity)), Decimal(row.price))
            << row.quantity;
}

TEST_F(SyncTest, NegativeStockIsForAdminsOnly) {
    const QString id = enqueueSale(6, 5); // 3 in stock
    runPass();
    ASSERT_EQ(op(id).status, OutboxStatus::Conflict);

    EXPECT_THROW(await(sync->forceWithNegativeStock(op(id), false)), StateError);
    EXPECT_EQ(op(id).status, OutboxStatus::Conflict);

    await(sync->forceWithNegativeStock(op(id), true));
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
    EXPECT_EQ(serverProduct(6)["stock_quantity"], -2);
}

TEST_F(SyncTest, RetryNowMakesAWaitingRowDue) {
    backend.addFault("POST", rpcPath("create_sale"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    const QString id = enqueueSale(0, 1);
    runPass();
    ASSERT_TRUE(op(id).nextAttemptAt.has_value());
    await(sync->retryNow(id));
    EXPECT_FALSE(op(id).nextAttemptAt.has_value());
    EXPECT_EQ(runPass(), (SyncReport{1, 0, false}));
}

TEST_F(SyncTest, PendingManualRateHoldsTheRateDownload) {
    backend.table("exchange_rates")
        .push_back(Json{{"business_id", sstr(business())},
                        {"currency", "USD"},
                        {"value", 410},
                        {"rate_id", "r-1"},
                        {"fetched_at", "2026-12-15T11:00:00.000Z"},
                        {"stale", true}});
    backend.addFault("POST", rpcPath("set_manual_rate"), Fault::answer(503, Json{{"message", "busy"}}, 1));
    enqueue(QStringLiteral("set_manual_rate"), Json{{"p_cup_per_usd", "420"}, {"p_id", "manual-1"}});
    EXPECT_TRUE(runPass().offline);
    // Not due yet, but still pending: the pass completes without touching the rate.
    EXPECT_EQ(runPass(), (SyncReport{0, 0, false}));
    EXPECT_EQ(calls("business_rates"), 0);

    EXPECT_EQ(runPass(true), (SyncReport{1, 0, false}));
    const auto rate = await(db->latestRate());
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(rate->id, QStringLiteral("manual-1"));
    EXPECT_EQ(rate->cupPerUnit, Decimal(420));
    EXPECT_EQ(rate->source, QStringLiteral("manual"));
    EXPECT_EQ(await(db->getValue(kv::rateStale)), QStringLiteral("0"));
}

TEST_F(SyncTest, PeriodicPassRunsOnlyInTheForegroundOrUnknownState) {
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
}

TEST_F(SyncTest, RealtimeProductEventsRefreshTheMirrorAtMostOncePerTwentySeconds) {
    await(sync->start(business()));
    ASSERT_TRUE(
        runUntil([&] { return backend.realtime().connectionCount(business()) == 1 && !sync->isRunning(); }));
    const auto reads = [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products"));
    };
    const int before = reads();

    serverProduct(0)["name"] = "Refresco renombrado";
    serverProduct(0)["updated_at"] = sstr(clock.now().toString(Qt::ISODateWithMs));
    backend.realtime().push(business(), Json{{"t", "products"}, {"table", "products"}});
    ASSERT_TRUE(runUntil([&] { return reads() == before + 1; }));
    for (int i = 0; i < 5; ++i)
        backend.realtime().push(business(), Json{{"t", "products"}});
    backend.realtime().push(business(), Json{{"t", "alert"}, {"table", "sales"}});
    // Let every event arrive: none of them reads yet.
    ASSERT_TRUE(runUntil([&] { return clock.pendingTimers() > 0 && clock.msUntilNextTimer() <= 20000; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), before + 1);

    clock.advance(20s);
    ASSERT_TRUE(runUntil([&] { return reads() == before + 2; }));
    const auto names = [&] {
        QStringList list;
        for (const LocalProduct& product : await(db->select(db->localProducts)))
            list << product.name;
        return list;
    };
    EXPECT_TRUE(runUntil([&] { return names().contains(QStringLiteral("Refresco renombrado")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), before + 2);
}

} // namespace
} // namespace verallo::test
