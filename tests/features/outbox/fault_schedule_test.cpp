#include "outbox_fixture.h"

#include <cstdio>
#include <functional>
#include <random>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// One write the schedule queued, and how to count it on the server: every write must be there exactly once
// at the end (`count` gives 1), or in the state it left (`count` gives 1 when it holds).
struct Write {
    QString id;
    QString kind;
    std::function<int()> count;
};

class FaultSchedule : public OutboxKindsTest {
protected:
    void SetUp() override {
        OutboxKindsTest::SetUp();
        for (int index = 0; index < 4; ++index)
            serverProduct(index)["stock_quantity"] = 100000;
        // Credit sales already on the server, for the collections.
        std::vector<QString> keys;
        for (int index = 0; index < 3; ++index) {
            const QString key = newKey();
            enqueue(QStringLiteral("create_sale"),
                    Json{{"p_idempotency_key", sstr(key)},
                         {"p_payment_status", "pending"},
                         {"p_items", Json::array({Json{{"product_id", sstr(productId(index))},
                                                       {"quantity", "1"},
                                                       {"expected_unit_price_cup",
                                                        serverProduct(index)["price_cup"].dump()}}})}},
                    key);
            keys.push_back(key);
        }
        runPass(true);
        // The engine runs as in the program: started once, then timed, forced and restarted.
        await(sync->start(business()));
        EXPECT_TRUE(runUntil([&] { return !sync->isRunning(); }));
        for (const QString& key : keys) {
            const QString id = qstr((*serverRow("sales", "idempotency_key", key))["id"].get<std::string>());
            creditSales.push_back(id);
            collectedLast[id] = false;
        }
    }

    // Queues one to three writes of a random kind, each behind what it needs.
    void queueSome() {
        const int kind = int(random() % 8);
        switch (kind) {
        case 0: {
            const QString key = sale(int(random() % 4), 1);
            writes.push_back({key, QStringLiteral("create_sale"),
                              [this, key] { return countOf("sales", "idempotency_key", key); }});
            break;
        }
        case 1: {
            const QString key = sale(int(random() % 4), 2);
            writes.push_back({key, QStringLiteral("create_sale"),
                              [this, key] { return countOf("sales", "idempotency_key", key); }});
            const QString undo = undoSale(key);
            writes.push_back({undo, QStringLiteral("undo_sale"), [this, key] {
                                  const Json* sold = serverRow("sales", "idempotency_key", key);
                                  return sold && (*sold)["status"] == "undone" ? 1 : 0;
                              }});
            break;
        }
        case 2: {
            if (openShift.isEmpty()) {
                openShift = newKey();
                const QString id = startShift(openShift);
                writes.push_back({id, QStringLiteral("start_shift"),
                                  [this, shift = openShift] { return countOf("shifts", "id", shift); }});
                break;
            }
            const QString move = cashMove(openShift);
            writes.push_back({move, QStringLiteral("cash_movement"),
                              [this, move] { return countOf("cash_movements", "id", move); }});
            if (random() % 3 == 0) {
                const QString close = closeShift(openShift);
                writes.push_back({close, QStringLiteral("close_shift"), [this, shift = openShift] {
                                      const Json* row = serverShift(shift);
                                      return row && !row->value("ended_at", Json()).is_null() ? 1 : 0;
                                  }});
                openShift.clear();
            }
            break;
        }
        case 3: {
            const QString product = newKey();
            writes.push_back({newProduct(product), QStringLiteral("create_product"),
                              [this, product] { return countOf("products", "id", product); }});
            const QString entry = stockEntry(product);
            writes.push_back({entry, QStringLiteral("register_stock_entry"),
                              [this, entry] { return countOf("inventory_movements", "reference", entry); }});
            break;
        }
        case 4: {
            const QString change = adjustment(productId(int(random() % 4)), "2");
            writes.push_back({change, QStringLiteral("adjust_inventory"), [this, change] {
                                  return countOf("inventory_movements", "reference", change);
                              }});
            break;
        }
        case 5: {
            const QString id = newKey();
            receipt(id, int(random() % 4));
            writes.push_back({id, QStringLiteral("receive_goods"), [this, id] {
                                  return countOf("goods_receipts", "id", id) == 1 &&
                                                 countOf("inventory_movements", "reference", id) == 1
                                             ? 1
                                             : 0;
                              }});
            const QString link = receiptLink(id);
            writes.push_back({link, QStringLiteral("set_receipt_supplier"), [this, id] {
                                  const Json* row = serverRow("goods_receipts", "id", id);
                                  return row && !row->value("supplier_purchase", Json()).is_null()
                                             ? countOf("supplier_purchases", "id",
                                                       qstr((*row)["supplier_purchase"].get<std::string>()))
                                             : 0;
                              }});
            break;
        }
        case 6: {
            const QString saleId = creditSales[random() % creditSales.size()];
            const bool collecting = !collectedLast[saleId];
            const QString id = collecting ? collect(saleId) : uncollect(saleId);
            collectedLast[saleId] = collecting;
            writes.push_back({id,
                              collecting ? QStringLiteral("collect_sale") : QStringLiteral("uncollect_sale"),
                              // Only the last change of a sale says how it must end.
                              [this, saleId, collecting] {
                                  return collectedLast[saleId] != collecting ||
                                                 (*serverRow("sales", "id", saleId))["payment_status"] ==
                                                     (collecting ? "paid" : "pending")
                                             ? 1
                                             : 0;
                              }});
            break;
        }
        default: {
            const QString id = manualRate(random() % 2 ? "310" : "320");
            writes.push_back({id, QStringLiteral("set_manual_rate"),
                              [this, id] { return countOf("exchange_rates", "id", id); }});
            break;
        }
        }
    }

    // Makes the next call of one procedure fail in one of the ways a network fails; the procedure's name.
    QString addFault() {
        static const char* procedures[] = {"create_sale",          "undo_sale",        "start_shift",
                                           "add_cash_movement",    "close_shift",      "create_product",
                                           "register_stock_entry", "adjust_inventory", "receive_goods",
                                           "set_receipt_supplier", "collect_sale",     "uncollect_sale",
                                           "set_manual_rate"};
        const QString procedure = QLatin1String(procedures[random() % std::size(procedures)]);
        const Fault faults[] = {Fault::dropped(1), Fault::committedThenDropped(1),
                                Fault::answer(503, Json{{"message", "Service Unavailable"}}, 1),
                                Fault::hanging(1)};
        const int which = int(random() % std::size(faults));
        backend.addFault("POST", rpcPath(procedure), faults[which]);
        hanging = which == 3 ? procedure : QString();
        ++faults_;
        return procedure;
    }

    // Runs `pass` to its end, taking a hung call past its limit.
    void finish(const SharedFuture<SyncReport>& pass, const QString& hungProcedure, int callsBefore) {
        if (!hungProcedure.isEmpty()) {
            ASSERT_TRUE(runUntil([&] { return pass.isReady() || calls(hungProcedure) > callsBefore; }));
            if (!pass.isReady())
                clock.advance(kSyncCallLimit);
        }
        ASSERT_TRUE(runUntil([&] { return pass.isReady(); }));
        if (pass.hasError())
            pass.result();
    }

    // The program ends and starts again: a new engine over the same file, whose start runs the first pass.
    // `midPass`: it is killed while a row is on the wire, and that row stays "syncing" in the file.
    void restart(bool midPass, const QString& hungProcedure, int callsBefore) {
        QString stillHung = hungProcedure;
        if (midPass && !hungProcedure.isEmpty()) {
            auto pass = sync->run(business(), true);
            if (runUntil([&] { return pass.isReady() || calls(hungProcedure) > callsBefore; }) &&
                !pass.isReady()) {
                sync.reset();
                ++kills;
            }
            clock.advance(kSyncCallLimit);
            runUntil([&] { return pass.isReady(); });
            // The hang was met (it holds once): the next passes run free of it.
            if (calls(hungProcedure) > callsBefore)
                stillHung.clear();
        }
        sync = std::make_shared<SyncService>(*db, *client, lifecycle);
        await(sync->start(business()));
        finish(sync->run(business()), stillHung, callsBefore);
        ++restarts;
    }

    std::mt19937 random{20261219};
    std::vector<Write> writes;
    std::vector<QString> creditSales;
    std::map<QString, bool> collectedLast;
    QString openShift;
    QString hanging;
    int faults_ = 0;
    int restarts = 0;
    int kills = 0;
};

// A seeded schedule over every outbox kind: drops, answers lost after the server committed, 503s, answers
// past the limit, restarts between passes and kills during one, forced passes, the periodic pass and the
// first pass after a start. In the end the server holds each write exactly once and nothing is lost.
TEST_F(FaultSchedule, EveryWriteEndsOnTheServerExactlyOnce) {
    constexpr int kRounds = 120;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (int k = 1 + int(random() % 2); k > 0; --k)
            queueSome();
        backend.clearFaults();
        hanging.clear();
        if (random() % 3 != 0)
            addFault();
        const QString hung = hanging;
        const int callsBefore = hung.isEmpty() ? 0 : calls(hung);
        switch (random() % 5) {
        case 0:
        case 1:
            // A repository's forced pass right after queuing.
            finish(sync->run(business(), true), hung, callsBefore);
            break;
        case 2:
            // The periodic pass, with the backoffs of earlier failures running out meanwhile.
            clock.advance(SyncService::kPeriod);
            finish(sync->run(business()), hung, callsBefore);
            break;
        case 3:
            restart(false, hung, callsBefore);
            break;
        default:
            restart(true, hung, callsBefore);
            break;
        }
        backend.releaseHangingConnections();
        clock.advance(1s);
    }
    backend.clearFaults();
    backend.releaseHangingConnections();
    for (int attempt = 0; attempt < 5 && runPass(true).offline; ++attempt)
        clock.advance(1min);

    int lost = 0, duplicated = 0;
    std::map<QString, int> byKind;
    for (const Write& write : writes) {
        ++byKind[write.kind];
        const int count = write.count();
        const OutboxOp row = op(write.id);
        EXPECT_EQ(row.status, OutboxStatus::Synced)
            << write.kind.toStdString() << " " << row.lastError.value_or(QString()).toStdString();
        if (count == 0)
            ++lost;
        if (count > 1)
            ++duplicated;
    }
    std::printf("fault schedule: %d operations over %d kinds, %d faults, %d restarts (%d during a pass), "
                "%d lost, %d duplicated\n",
                int(writes.size()), int(byKind.size()), faults_, restarts, kills, lost, duplicated);
    EXPECT_EQ(byKind.size(), 13u);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    expectConverged();
}

} // namespace
