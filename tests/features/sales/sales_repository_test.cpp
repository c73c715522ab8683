/*
 * Runs the sales repository against a test backend, with the outbox database and the sync service
 * between them. Confirming, undoing or collecting stores a row, a run tries to send it, and the
 * tests compare the returned state, the stored row and the server's tables. Faults decide whether
 * a run gets through, and the test clock decides ages and when delayed answers arrive, so the
 * order of faults, clock steps and calls is part of what is tested. An operation that has not been
 * sent is withdrawn locally, while one that has been sent needs a reversal on the server.
 */
#include "sales_fixture.h"

#include "core/analytics/analytics.h"
#include "core/backend/backend_errors.h"

#include <QCoreApplication>
#include <QThread>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// Returns a copy of the first match in list order, or nothing when no row has the kind. A caller
// that dereferences the answer directly relies on the row being there.
std::optional<OutboxOp> opOfKind(const QList<OutboxOp>& ops, const QString& kind) {
    for (const OutboxOp& op : ops)
        if (op.kind == kind)
            return op;
    return std::nullopt;
}

// The counts live in a process-wide instance and may already hold sales from other tests, so
// callers compare before and after. A missing key reads as 0.
int countedSales() {
    for (const auto& [key, count] : Analytics::instance().pendingCounts())
        if (key == QLatin1String("app:sale"))
            return count;
    return 0;
}

// The stock moves once per line: product 0 goes from 48 to 46, and product 3 from 25 to 23.5 with
// a fractional quantity.
TEST_F(SalesTest, AnOnlineSaleAnswersItsNumberAndMovesTheStockOnce) {
    const int counted = countedSales();
    const Cart cart = Cart().add(lineOf(0, "2")).add(lineOf(3, "1.5"));
    const SaleResult result = sell(cart);
    EXPECT_EQ(countedSales(), counted + 1);

    EXPECT_EQ(result.op.status, OutboxStatus::Synced);
    EXPECT_EQ(result.saleNumber, 1);
    EXPECT_EQ(calls("create_sale"), 1);
    EXPECT_EQ(backend.table(QStringLiteral("sales")).size(), 1u);
    EXPECT_EQ(serverSale(result.op.id)["sale_number"], 1);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 46);
    EXPECT_EQ(serverProduct(3)["stock_quantity"], 23.5);

    // Compared as text, so key order and number format count too. Quantities and prices travel as
    // strings, absent notes and rate as explicit nulls, while a zero line discount and an empty
    // set of rates leave their keys out.
    const std::string expected =
        R"({"p_business":")" + sstr(business()) + R"(","p_idempotency_key":")" + sstr(result.op.id) +
        R"(","p_items":[{"product_id":")" + sstr(productId(0)) +
        R"(","quantity":"2","expected_unit_price_cup":"180"},{"product_id":")" + sstr(productId(3)) +
        R"(","quantity":"1.5","expected_unit_price_cup":"320"}],"p_discount_cup":"0","p_payment_method":"cup_cash",)"
        R"("p_payment_status":"paid","p_notes":null,"p_exchange_rate_id":null,"p_sold_at":"2026-12-15T12:00:00.000Z"})";
    EXPECT_EQ(sstr(result.op.payload), expected);
    EXPECT_EQ(result.op.userId, shop.userId);
    // The counter is stored as text and rises by one with each of the two sales.
    EXPECT_EQ(await(db->getValue(QStringLiteral("review_sales_count"))), QStringLiteral("1"));

    // A second sale gets the next number.
    EXPECT_EQ(sell(Cart().add(lineOf(1, "1"))).saleNumber, 2);
    EXPECT_EQ(await(db->getValue(QStringLiteral("review_sales_count"))), QStringLiteral("2"));
}

TEST_F(SalesTest, ACreditSaleCarriesItsNoteDiscountsAndRates) {
    // The shop takes dollars: the server refuses a method it has not enabled.
    backend.table(QStringLiteral("businesses"))[0]["settings"]["payment_methods"] =
        Json::array({"cup_cash", "usd_cash"});
    // The sale below names usd-1 and eur-1, so the server gets a row for each, tied to this
    // business.
    backend.table(QStringLiteral("exchange_rates")) =
        Json::array({Json{{"business_id", sstr(business())}, {"currency_code", "USD"}, {"id", "usd-1"}},
                     Json{{"business_id", sstr(business())}, {"currency_code", "EUR"}, {"id", "eur-1"}}});
    const ExchangeRate rate(QStringLiteral("usd-1"), Decimal(410), QStringLiteral("eltoque"), clock.now());
    // The first line has no discount, the second takes 40.5 off, and the cart discount has three
    // decimals to show the rounding: 12.345 becomes 12.35 in the payload.
    const Cart cart = Cart()
                          .add(lineOf(2, "3"))
                          .add(CartLine(productId(5), QStringLiteral("Aceite"), Decimal(990), Decimal(1),
                                        false, Decimal::parse("40.5")))
                          .withDiscount(Decimal::parse("12.345"));
    const SaleResult result = await(sales->confirm(business(), cart, QStringLiteral("Fiado a Marta"), false,
                                                   QStringLiteral("usd_cash"), rate,
                                                   {{"USD", "usd-1"}, {"EUR", "eur-1"}}, shop.userId));

    ASSERT_EQ(result.op.status, OutboxStatus::Synced)
        << result.op.lastError.value_or(QString()).toStdString();
    const Json payload = payloadOf(result.op);
    EXPECT_EQ(payload["p_items"][1].dump(),
              R"({"product_id":")" + sstr(productId(5)) +
                  R"(","quantity":"1","expected_unit_price_cup":"990","discount_cup":"40.5"})");
    EXPECT_EQ(payload["p_discount_cup"], "12.35");
    EXPECT_EQ(payload["p_payment_method"], "usd_cash");
    EXPECT_EQ(payload["p_payment_status"], "pending");
    EXPECT_EQ(payload["p_notes"], "Fiado a Marta");
    EXPECT_EQ(payload["p_exchange_rate_id"], "usd-1");
    // The rates are given with USD first but serialized in key order, so EUR leads.
    EXPECT_EQ(payload["p_rates"].dump(), R"({"EUR":"eur-1","USD":"usd-1"})");
    const Json sale = serverSale(result.op.id);
    EXPECT_EQ(sale["payment_status"], "pending");
    // 3 units at 240 make 720, and 990 less 40.5 makes 949.5. Taking the rounded cart discount of
    // 12.35 from their sum leaves 1657.15.
    EXPECT_EQ(sale["total_cup"], 720 + 990 - 40.5 - 12.35);
}

// The idempotency key is what makes the repeated sending harmless: the same row goes out three
// times, and the server ends with one sale and one stock movement.
TEST_F(SalesTest, AnOfflineSaleIsKeptAndSentExactlyOnceWhenTheBackendReturns) {
    goOfflineForSales();
    const QDateTime soldAt = clock.now();
    const SaleResult result = sell(Cart().add(lineOf(0, "2")));
    EXPECT_EQ(result.op.status, OutboxStatus::Pending);
    EXPECT_EQ(result.op.attempts, 1);
    EXPECT_FALSE(result.saleNumber.has_value());
    // The run reported offline: no second run.
    EXPECT_EQ(calls("create_sale"), 1);
    EXPECT_TRUE(backend.table(QStringLiteral("sales")).empty());

    // The server commits the sale but its answer is lost on the way back.
    clock.advance(90s);
    backend.clearFaults();
    backend.addFault("POST", rpcPath(QStringLiteral("create_sale")), Fault::committedThenDropped());
    // The client sees only a lost connection, so it keeps the row Pending although the server
    // already holds the sale.
    EXPECT_TRUE(await(sync->run(business(), true).task()).offline);
    EXPECT_EQ(await(db->findOp(result.op.id))->status, OutboxStatus::Pending);
    EXPECT_EQ(backend.table(QStringLiteral("sales")).size(), 1u);

    backend.clearFaults();
    clock.advance(60s);
    // The server recognises the key and answers with the sale it has. The row becomes Synced with
    // that sale's number, and the stock stays at 48 - 2 = 46.
    EXPECT_FALSE(await(sync->run(business(), true).task()).offline);
    const OutboxOp sent = *await(db->findOp(result.op.id));
    EXPECT_EQ(sent.status, OutboxStatus::Synced);
    EXPECT_EQ(backend.table(QStringLiteral("sales")).size(), 1u);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 46);
    const Json sale = serverSale(result.op.id);
    EXPECT_EQ(Json::parse(sstr(*sent.result))["sale_number"], sale["sale_number"]);
    // Recorded at the time it was sold, not sent.
    EXPECT_EQ(sale["sold_at"], sstr(soldAt.toString(Qt::ISODateWithMs)));
    EXPECT_EQ(sale["origin"], "offline");
}

// A run that ends without being offline, yet leaves the row Pending, gets a second run. The limit
// matters: this row can't be sent by the signed-in user, so repeating until it went would never
// end.
TEST_F(SalesTest, ARunThatDidNotSendTheSaleIsFollowedByExactlyOneMore) {
    // The sync sends only the signed-in user's rows: a row queued for somebody else stays untouched by a run
    // that ends without trouble, as a row queued behind a run already under way does.
    const SaleResult result =
        await(sales->confirm(business(), Cart().add(lineOf(0, "1")), std::nullopt, true,
                             QStringLiteral("cup_cash"), std::nullopt, {}, QStringLiteral("another-user")));
    EXPECT_EQ(result.op.status, OutboxStatus::Pending);
    EXPECT_EQ(result.op.attempts, 0);
    EXPECT_EQ(calls("business_rates"), 2); // one per run
    EXPECT_EQ(calls("create_sale"), 0);
}

// The refusal is an exception, unlike a server refusal, which comes back in the result. Without
// the explicit failure after the call, a sale that went through would be noticed only by the
// checks below.
TEST_F(SalesTest, AnEmptyCartIsRefusedBeforeAnythingIsQueued) {
    try {
        sell(Cart());
        ADD_FAILURE() << "sold an empty cart";
    } catch (const CartException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El carrito está vacío"));
    }
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(calls("create_sale"), 0);
}

TEST_F(SalesTest, ARefusedSaleComesBackInConflictWithTheServerCode) {
    struct Case {
        const char* code;
        // A function rather than a ready cart, so that the changes to the server's products happen
        // in the case's own turn.
        std::function<Cart()> cart;
    };
    const Case cases[] = {
        {"INSUFFICIENT_STOCK", [this] { return Cart().add(lineOf(6, "4")); }},
        {"PRICE_CHANGED",
         [this] {
             // The line is built first because lineOf copies the server's current price. Changing
             // the price before that would put 175 in the cart and nothing would conflict.
             const Cart cart = Cart().add(lineOf(1, "1"));
             serverProduct(1)["price_cup"] = 175;
             return cart;
         }},
        {"PRODUCT_INACTIVE",
         [this] {
             serverProduct(2)["is_active"] = false;
             return Cart().add(lineOf(2, "1"));
         }},
    };
    // Each case uses a different product, so a price or an inactive flag left by an earlier one
    // can't decide a later result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const SaleResult result = sell(c.cart());
        EXPECT_EQ(result.op.status, OutboxStatus::Conflict);
        EXPECT_EQ(result.op.lastError, QLatin1String(c.code));
        EXPECT_FALSE(result.saleNumber.has_value());
    }
    EXPECT_TRUE(backend.table(QStringLiteral("sales")).empty());
}

// Covers both unsent states, a sale the server refused and one that never reached it. The conflict
// has to be made while the backend still answers, before the faults are added.
TEST_F(SalesTest, UndoOfAnUnsentSaleWithdrawsItAndItIsNeverSent) {
    const SaleResult conflict = sell(Cart().add(lineOf(6, "9")));
    ASSERT_EQ(conflict.op.status, OutboxStatus::Conflict);
    goOfflineForSales();
    const SaleResult pending = sell(Cart().add(lineOf(0, "1")));
    ASSERT_EQ(pending.op.status, OutboxStatus::Pending);

    for (const SaleResult& sale : {pending, conflict}) {
        EXPECT_EQ(await(sales->undo(business(), sale.op.id, shop.userId)), UndoState::local);
        const OutboxOp withdrawn = *await(db->findOp(sale.op.id));
        EXPECT_EQ(withdrawn.status, OutboxStatus::Failed);
        EXPECT_EQ(withdrawn.lastError, QStringLiteral("Deshecha por el usuario"));
    }
    // A local withdrawal queues no reversal, since the server has nothing to undo.
    EXPECT_FALSE(opOfKind(outbox(), QStringLiteral("undo_sale")));

    backend.clearFaults();
    // The counter already includes the refused sale and the failed attempt, so the test checks
    // that it stays the same, not that it is zero.
    const int tries = calls("create_sale");
    await(sync->run(business(), true).task());
    EXPECT_EQ(calls("create_sale"), tries);
    EXPECT_TRUE(backend.table(QStringLiteral("sales")).empty());
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 48);
}

TEST_F(SalesTest, UndoNeverLosesARaceWithTheSyncClaimingTheSale) {
    // Each round queues a sale offline, starts a pass once the backend is back and undoes the sale at another
    // moment of that pass. Whatever the order of the pass's claim and the undo's withdrawal, a withdrawn sale
    // never reaches the server, and a sale that went is undone there.
    struct Moment {
        const char* name;
        // Waits for the moment.
        std::function<void(const SharedFuture<SyncReport>& pass, int sentBefore)> reach;
        // Empty where timing decides: either outcome is then accepted, and the checks at the end
        // of the round follow the state that came back.
        std::optional<UndoState> expected;
    };
    const std::vector<Moment> moments{
        // The pass has asked for the due rows: it reads the sale as pending, then its claim finds it
        // withdrawn.
        {"as the pass reads the row", [](const auto&, int) {}, UndoState::local},
        // Somewhere between the read and the sending, as the worker thread's timing falls.
        {"one turn in", [](const auto&, int) { QCoreApplication::processEvents(); }, {}},
        {"1 ms in",
         [](const auto&, int) {
             QThread::msleep(1);
             QCoreApplication::processEvents();
         },
         {}},
        {"3 ms in",
         [](const auto&, int) {
             QThread::msleep(3);
             QCoreApplication::processEvents();
         },
         {}},
        {"while the sale is on the wire",
         [this](const auto&, int sentBefore) {
             // Waits until the backend has received the call. The delayed answer keeps the row
             // claimed but unfinished when the undo starts.
             ASSERT_TRUE(runUntil([&] { return calls("create_sale") > sentBefore; }));
         },
         UndoState::done},
        {"after the pass",
         [this](const auto& pass, int sentBefore) {
             ASSERT_TRUE(runUntil([&] { return calls("create_sale") > sentBefore; }));
             // Releases the answer early, so the pass has finished and the sale is recorded as
             // sent before the undo begins.
             clock.advance(500ms);
             ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
         },
         UndoState::done},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        // The first attempt must fail so that the round starts with a Pending row. The faults are
        // then cleared before the delayed answer is set up for the pass.
        goOfflineForSales();
        const SaleResult sale = sell(Cart().add(lineOf(2, "1")));
        ASSERT_EQ(sale.op.status, OutboxStatus::Pending);
        backend.clearFaults();
        // The answer waits for the clock, so that a sale on the wire stays there until the undo is queued.
        backend.addFault("POST", rpcPath(QStringLiteral("create_sale")), Fault::delayed(500));
        const int sentBefore = calls("create_sale");

        const SharedFuture<SyncReport> pass = sync->run(business(), true);
        moment.reach(pass, sentBefore);
        // Started without waiting for it. Once the sale is on the wire its answer comes only when
        // this test moves the clock, so awaiting the undo here could block for good.
        const auto undo = SharedFuture<UndoState>::start(sales->undo(business(), sale.op.id, shop.userId));
        // Either the undo withdrew the sale, or the sale went out and its answer waits for the clock.
        ASSERT_TRUE(runUntil([&] { return undo.isReady() || calls("create_sale") > sentBefore; }));
        // Lets a sale on the wire finish, after which both the undo and the pass can complete.
        clock.advance(500ms);
        ASSERT_TRUE(runUntil([&] { return undo.isReady() && pass.isReady(); }));
        const UndoState state = undo.result();
        backend.clearFaults();
        // One more run with no faults gives a withdrawn sale a chance to be sent by mistake, which
        // the call count below would show.
        await(sync->run(business(), true).task());

        if (moment.expected)
            EXPECT_EQ(state, *moment.expected);
        // Withdrawn means no new call, no sale on the server and the user's text on the row. Any
        // other state means the sale went out and must now be undone there.
        if (state == UndoState::local) {
            EXPECT_EQ(calls("create_sale"), sentBefore);
            EXPECT_TRUE(serverSale(sale.op.id).is_null());
            EXPECT_EQ(await(db->findOp(sale.op.id))->lastError, QStringLiteral("Deshecha por el usuario"));
        } else {
            EXPECT_EQ(serverSale(sale.op.id)["status"], "undone");
        }
        // Done with this round's reversal, if any: the next round looks for its own.
        for (const OutboxOp& op : outbox())
            if (op.kind == QLatin1String("undo_sale"))
                await(db->deleteWhere(db->outboxOps, Col(QStringLiteral("id")).eq(sqlText(op.id))));
    }
    // Whether a round withdrew its one unit or sold and undid it, the net movement is zero, so the
    // stock is back at 72 after all the rounds.
    EXPECT_EQ(serverProduct(2)["stock_quantity"], 72);
}

// The reversal is a row of its own. Its payload carries the key of the sale, not its own id, and
// the server returns the 3 units: 48 to 45 and back to 48.
TEST_F(SalesTest, UndoOfASentSaleSendsUndoSale) {
    const SaleResult sale = sell(Cart().add(lineOf(0, "3")));
    ASSERT_EQ(sale.op.status, OutboxStatus::Synced);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 45);

    EXPECT_EQ(await(sales->undo(business(), sale.op.id, shop.userId)), UndoState::done);
    EXPECT_EQ(calls("undo_sale"), 1);
    const OutboxOp undo = *opOfKind(outbox(), QStringLiteral("undo_sale"));
    EXPECT_EQ(undo.status, OutboxStatus::Synced);
    EXPECT_EQ(payloadOf(undo).dump(), R"({"p_business":")" + sstr(business()) + R"(","p_idempotency_key":")" +
                                          sstr(sale.op.id) + R"("})");
    EXPECT_EQ(serverSale(sale.op.id)["status"], "undone");
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 48);
    // The sale itself stays recorded as sent.
    EXPECT_EQ(await(db->findOp(sale.op.id))->status, OutboxStatus::Synced);
}

// The one call shows that the undo was tried before being left for later. Until a run gets
// through, the server still holds the sale as completed.
TEST_F(SalesTest, UndoOfASentSaleOfflineIsQueuedAfterOneRun) {
    const SaleResult sale = sell(Cart().add(lineOf(0, "1")));
    goOfflineForSales();
    EXPECT_EQ(await(sales->undo(business(), sale.op.id, shop.userId)), UndoState::queued);
    EXPECT_EQ(calls("undo_sale"), 1);
    EXPECT_EQ(opOfKind(outbox(), QStringLiteral("undo_sale"))->status, OutboxStatus::Pending);
    EXPECT_EQ(serverSale(sale.op.id)["status"], "completed");
}

// The sale is already sent, so the server decides, and 11 minutes later it refuses. The refusal
// reaches the caller as an exception instead of an UndoState, and the sale stays completed.
TEST_F(SalesTest, AnUndoTheServerRefusesRaisesItsCode) {
    const SaleResult sale = sell(Cart().add(lineOf(0, "1")));
    clock.advance(11min);
    try {
        await(sales->undo(business(), sale.op.id, shop.userId));
        ADD_FAILURE() << "undone";
    } catch (const StateError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("UNDO_EXPIRED"))) << e.message().toStdString();
    }
    EXPECT_EQ(serverSale(sale.op.id)["status"], "completed");
}

TEST_F(SalesTest, ACollectionIsSentAndRevertedLikeASale) {
    const SaleResult credit =
        await(sales->confirm(business(), Cart().add(lineOf(1, "2")), std::nullopt, false,
                             QStringLiteral("cup_cash"), std::nullopt, {}, shop.userId));
    // Collecting takes the id of the server's sale row, not the idempotency key the outbox uses.
    const QString saleId = qstr(serverSale(credit.op.id)["id"].get<std::string>());
    ASSERT_EQ(serverSale(credit.op.id)["payment_status"], "pending");

    // The returned key is the id of the collection's own outbox row. Reverting needs it to find
    // that row, and the sale id to tell the server which sale to reopen.
    const CollectResult collected = await(sales->collect(business(), saleId, shop.userId));
    EXPECT_TRUE(collected.sent);
    EXPECT_EQ(serverSale(credit.op.id)["payment_status"], "paid");
    EXPECT_EQ(payloadOf(*await(db->findOp(collected.key))).dump(),
              R"({"p_business":")" + sstr(business()) + R"(","p_sale":")" + sstr(saleId) + R"("})");

    EXPECT_EQ(await(sales->uncollect(business(), collected.key, saleId, shop.userId)), UndoState::done);
    EXPECT_EQ(serverSale(credit.op.id)["payment_status"], "pending");

    // Offline, the collection waits; reverting it then withdraws it.
    goOfflineForSales();
    // This works on the same sale because the revert above left it pending again.
    const CollectResult waiting = await(sales->collect(business(), saleId, shop.userId));
    EXPECT_FALSE(waiting.sent);
    EXPECT_EQ(await(sales->uncollect(business(), waiting.key, saleId, shop.userId)), UndoState::local);
    const OutboxOp withdrawn = *await(db->findOp(waiting.key));
    EXPECT_EQ(withdrawn.status, OutboxStatus::Failed);
    EXPECT_EQ(withdrawn.lastError, QStringLiteral("Deshecho por el usuario"));
    // The first revert left a synced uncollect_sale row in the outbox. The check therefore accepts
    // a row of that kind if it was sent, and fails if the first one found is still waiting.
    EXPECT_FALSE(opOfKind(outbox(), QStringLiteral("uncollect_sale")).has_value() &&
                 opOfKind(outbox(), QStringLiteral("uncollect_sale"))->status != OutboxStatus::Synced);
}

// A refused collection throws, while one that merely could not be sent returns with sent false.
// The caller can so tell a final answer from a wait.
TEST_F(SalesTest, ARefusedCollectionRaisesTheServerCode) {
    try {
        await(sales->collect(business(), QStringLiteral("no-such-sale"), shop.userId));
        ADD_FAILURE() << "collected";
    } catch (const StateError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("SALE_NOT_FOUND"))) << e.message().toStdString();
    }
}

TEST_F(SalesTest, RecentSalesAreTheLatestUnwithdrawnSalesOfTheUserNewestFirst) {
    // Writes rows straight to the database without starting a run. The minute offset gives each
    // row its own time, which fixes the expected order.
    const auto queue = [&](const QString& id, const QString& kind, const QString& user, const Json& payload,
                           int minute) {
        const QDateTime at = clock.now().addSecs(60 * minute);
        await(db->enqueue(OutboxOpChanges::insert(id, business(), user, kind, qstr(payload.dump()), at, at)));
    };
    const auto sale = [](const char* product, const Json& quantity) {
        return Json{{"p_items", Json::array({Json{{"product_id", product}, {"quantity", quantity}}})}};
    };
    // With the row named newest these make 206 candidates for a list of 200. The newest and s-204
    // down to s-6 remain, and the six oldest drop out.
    for (int i = 0; i < 205; ++i)
        queue(QStringLiteral("s-%1").arg(i), QStringLiteral("create_sale"), shop.userId, sale("p", "1"), i);
    // One quantity is text and the other a number, and both must be read as decimals.
    queue("newest", QStringLiteral("create_sale"), shop.userId,
          Json{{"p_items", Json::array({Json{{"product_id", "a"}, {"quantity", "2.5"}},
                                        Json{{"product_id", "b"}, {"quantity", 3}}})}},
          300);
    // This row and the two after it are later than the newest sale, so a filter that let one
    // through would put it at the front. The stock entry has the same payload shape as a sale,
    // leaving its kind as the only difference.
    queue("withdrawn", QStringLiteral("create_sale"), shop.userId, sale("x", "1"), 301);
    await(db->failUnsentOp(QStringLiteral("withdrawn"), QStringLiteral("Deshecha por el usuario")));
    queue("theirs", QStringLiteral("create_sale"), QStringLiteral("u-2"), sale("x", "1"), 302);
    queue("stock", QStringLiteral("register_stock_entry"), shop.userId, sale("x", "1"), 303);

    const QList<QList<SoldItem>> recent = await(sales->recentSales(business(), shop.userId));
    ASSERT_EQ(recent.size(), 200);
    EXPECT_EQ(recent[0], (QList<SoldItem>{{"a", Decimal::parse("2.5")}, {"b", Decimal(3)}}));
    EXPECT_EQ(recent[1], (QList<SoldItem>{{"p", Decimal(1)}}));
}

TEST_F(SalesTest, TheBackendRefusesASaleWhoseParametersMatchNoSignature) {
    const Json items = Json::array(
        {Json{{"product_id", sstr(productId(0))}, {"quantity", "1"}, {"expected_unit_price_cup", "180"}}});
    // The first body has a parameter too many and the second lacks the items. Both go directly
    // through the client, so neither the repository nor the outbox can correct them.
    const Json calls[] = {
        Json{{"p_business", sstr(business())},
             {"p_idempotency_key", "k1"},
             {"p_items", items},
             {"p_cart", "x"}},
        Json{{"p_business", sstr(business())}, {"p_idempotency_key", "k2"}},
    };
    for (const Json& params : calls) {
        SCOPED_TRACE(params.dump());
        try {
            await(client->rpc(QStringLiteral("create_sale"), params).future().task());
            ADD_FAILURE() << "accepted";
        } catch (const PostgrestException& e) {
            // PGRST202 is PostgREST's code for finding no function with the given name and
            // parameters, so the sale is refused before the procedure runs.
            EXPECT_EQ(e.code(), QStringLiteral("PGRST202"));
        }
    }
    EXPECT_TRUE(backend.table(QStringLiteral("sales")).empty());
}

} // namespace
