#include "outbox_fixture.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// A write queued behind one it depends on, as the features queue them. The first one fails for the moment
// (its procedure answers 503 once); the passes that follow, timed or the first after a start, must never
// send the second before it: the server would refuse it for good, and the write would be lost.
struct DependentCase {
    const char* name;
    // The procedure of the first write, made to fail once.
    const char* firstProcedure;
    // Queues both; gives the second's id.
    std::function<QString(OutboxKindsTest&)> queue;
    // Whether the server holds the second write's effect.
    std::function<bool(OutboxKindsTest&)> applied;
};

void PrintTo(const DependentCase& c, std::ostream* out) {
    *out << c.name;
}

class DependentWrites : public OutboxKindsTest, public ::testing::WithParamInterface<DependentCase> {};

TEST_P(DependentWrites, AreNeverSentBeforeTheWriteTheyNeed) {
    const DependentCase& c = GetParam();
    backend.addFault("POST", rpcPath(QLatin1String(c.firstProcedure)),
                     Fault::answer(503, Json{{"message", "Service Unavailable"}}, 1));
    const QString second = c.queue(*this);
    // The repository's own forced pass meets the failure and stops there.
    EXPECT_TRUE(runPass(true).offline);
    EXPECT_EQ(op(second).attempts, 0);

    // The program starts again, and its periodic passes run while the first waits out its backoff.
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    sync = std::make_shared<SyncService>(*db, *client, lifecycle);
    await(sync->start(business()));
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    runPass(false);
    EXPECT_EQ(op(second).attempts, 0);
    EXPECT_EQ(op(second).status, OutboxStatus::Pending);

    clock.advance(SyncService::kPeriod);
    ASSERT_TRUE(runUntil([&] { return op(second).status == OutboxStatus::Synced; }))
        << op(second).lastError.value_or(QString()).toStdString();
    ASSERT_TRUE(runUntil([&] { return !sync->isRunning(); }));
    for (const OutboxOp& row : outbox())
        EXPECT_EQ(row.status, OutboxStatus::Synced) << row.kind.toStdString();
    EXPECT_TRUE(c.applied(*this));
}

INSTANTIATE_TEST_SUITE_P(
    Outbox, DependentWrites,
    ::testing::Values(
        DependentCase{"cash_move_after_its_start", "start_shift",
                      [](OutboxKindsTest& t) {
                          const QString shift = t.newKey();
                          t.startShift(shift);
                          return t.cashMove(shift);
                      },
                      [](OutboxKindsTest& t) { return t.serverMoves(t.startedShift()).size() == 1; }},
        DependentCase{"close_after_its_start", "start_shift",
                      [](OutboxKindsTest& t) {
                          const QString shift = t.newKey();
                          t.startShift(shift);
                          return t.closeShift(shift);
                      },
                      [](OutboxKindsTest& t) {
                          return !t.serverShift(t.startedShift())->value("ended_at", Json()).is_null();
                      }},
        DependentCase{"supplier_link_after_its_receipt", "receive_goods",
                      [](OutboxKindsTest& t) {
                          const QString receipt = t.newKey();
                          t.receipt(receipt, 0);
                          return t.receiptLink(receipt);
                      },
                      [](OutboxKindsTest& t) {
                          return !t.backend.table(QStringLiteral("supplier_purchases")).empty();
                      }},
        DependentCase{"undo_after_its_sale", "create_sale",
                      [](OutboxKindsTest& t) { return t.undoSale(t.sale(0, 2)); },
                      [](OutboxKindsTest& t) {
                          return t.backend.table(QStringLiteral("sales"))[0]["status"] == "undone" &&
                                 t.serverProduct(0)["stock_quantity"] == 48;
                      }},
        DependentCase{"stock_entry_after_its_new_product", "create_product",
                      [](OutboxKindsTest& t) {
                          const QString product = t.newKey();
                          t.newProduct(product);
                          return t.stockEntry(product);
                      },
                      [](OutboxKindsTest& t) {
                          const Json* product = t.serverRow("products", "name", QStringLiteral("Galletas"));
                          return product && (*product)["stock_quantity"] == 15;
                      }},
        DependentCase{
            "sellers_sale_after_the_shift_start_the_shop_requires", "start_shift",
            [](OutboxKindsTest& t) {
                t.signInAsSeller(Json{{"require_shift", true}});
                t.startShift(t.newKey(), t.userId());
                return t.sale(1, 1, t.userId());
            },
            [](OutboxKindsTest& t) { return t.backend.table(QStringLiteral("sales")).size() == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A sale that waits for the user (in conflict) does not hold the queue, but the undo queued after it waits
// for it: resolved, the sale goes and then its undo; the rows behind went their way meanwhile.
TEST_F(OutboxKindsTest, AnUndoWaitsForItsSaleInConflictWithoutHoldingTheQueue) {
    const QString sold = sale(6, 5); // 3 in stock
    const QString undo = undoSale(sold);
    const QString other = sale(1, 1);
    runPass(true);
    EXPECT_EQ(op(sold).status, OutboxStatus::Conflict);
    EXPECT_EQ(op(undo).status, OutboxStatus::Pending);
    EXPECT_EQ(op(other).status, OutboxStatus::Synced);
    runPass(false);
    EXPECT_EQ(op(undo).status, OutboxStatus::Pending);

    await(sync->forceWithNegativeStock(op(sold), true));
    runPass(true);
    EXPECT_EQ(op(sold).status, OutboxStatus::Synced);
    EXPECT_EQ(op(undo).status, OutboxStatus::Synced);
    EXPECT_EQ(serverProduct(6)["stock_quantity"], 3);
    expectConverged();
}

} // namespace
