/*
 * Exercises the recording of stock entries, losses and adjustments for one product, from the typed
 * form to the stock on a test server. ProductInventoryFlow checks the form and the role, queues an
 * operation in the outbox, and reports whether it was recorded, queued, refused or already busy.
 * The tests compare three places: the outcome returned, the payload in the outbox and the server's
 * tables. Some tests call the server's procedures directly, to show that it enforces the rules
 * without the flow. The last test needs no server and checks only the texts of a movement row.
 */
#include "../stock_fixture.h"
#include "core/money/money.h"
#include "features/inventory/data/product_inventory_flow.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

using Kind = StockOperationOutcome::Kind;

class ProductInventoryFlowTest : public StockTest {
protected:
    // membership() and mirror() run before the flow is built. The wait then ends when the product
    // is known and the movements have stopped loading, so tests start from a flow that can already
    // answer for both.
    std::unique_ptr<ProductInventoryFlow> open(int index) {
        membership();
        mirror();
        auto flow = std::make_unique<ProductInventoryFlow>(*container, productId(index));
        EXPECT_TRUE(settleUntil([&] { return flow->product() && !flow->movements().isLoading(); }));
        return flow;
    }
    // The arguments come in another order than the fields of StockOperationForm: here the notes
    // precede the cost, because more tests type notes than a cost.
    static StockOperationForm form(const char* quantity, const char* notes = "", const char* cost = "",
                                   std::optional<QString> reason = std::nullopt) {
        return StockOperationForm{QString::fromUtf8(quantity), QString::fromUtf8(cost),
                                  QString::fromUtf8(notes), std::move(reason)};
    }
    // Goes to the server past the flow and its checks; a refusal arrives as an exception.
    Json rpc(const QString& procedure, const Json& params) {
        return await(client->rpc(procedure, params).future().task());
    }
    Json lastPayload(const char* kind) {
        const QList<OutboxOp> ops = outbox();
        // Searches from the newest operation back, so repeated operations of one kind give the
        // latest payload. With none of that kind the result is a null Json.
        for (auto op = ops.rbegin(); op != ops.rend(); ++op)
            if (op->kind == QLatin1String(kind))
                return payloadOf(*op);
        return nullptr;
    }
};

TEST_F(ProductInventoryFlowTest, EntryReachesTheServerAndTheListShowsIt) {
    setProduct(0, 10, 2);
    auto flow = open(0);
    ASSERT_TRUE(flow->isAdmin());
    const StockOperationOutcome outcome =
        await(flow->record(StockOperationKind::Entry, form("4", " Compra del lunes ", "1.500")));
    EXPECT_EQ(outcome.kind, Kind::Recorded);
    EXPECT_EQ(outcome.message, QStringLiteral("Registrado"));
    // 10 in stock plus the 4 that came in. The typed cost "1.500" is one thousand five hundred,
    // since the dot groups thousands, and the notes lose their outer spaces.
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 14);
    EXPECT_EQ(serverProduct(0)["cost_cup"], 1500);
    EXPECT_EQ(lastMovement()["notes"], "Compra del lunes");
    EXPECT_EQ(lastMovement()["created_by"], sstr(shop.userId));
    // The movement list and the product update separately, so the wait asks for both before the
    // test goes on.
    ASSERT_TRUE(settleUntil([&] {
        const auto rows = flow->movements().valueOrNull();
        return rows && !rows->isEmpty() && rows->first().movementType == QLatin1String("entry") &&
               flow->product()->serverStock() == Decimal(14);
    }));
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(ProductInventoryFlowTest, LossAlwaysTakesStockAwayAndAdjustmentKeepsItsSign) {
    setProduct(0, 10);
    auto flow = open(0);
    // A loss takes stock away whichever sign is typed: "3" and "-3" both send -3. The stock goes
    // from 10 to 7 to 4, and the adjustment of -2 below leaves 2.
    for (const char* typed : {"3", "-3"}) {
        EXPECT_EQ(
            await(flow->record(StockOperationKind::Loss, form(typed, "", "", QStringLiteral("Vencido"))))
                .kind,
            Kind::Recorded);
        EXPECT_EQ(lastPayload("adjust_inventory")["p_delta"], "-3");
        EXPECT_EQ(lastPayload("adjust_inventory")["p_type"], "loss");
        EXPECT_EQ(lastMovement()["movement_type"], "loss");
        // With no notes typed, the chosen reason is stored as the notes.
        EXPECT_EQ(lastMovement()["notes"], "Vencido");
    }
    EXPECT_EQ(await(flow->record(StockOperationKind::Adjustment, form("-2", "Faltaban"))).kind,
              Kind::Recorded);
    EXPECT_EQ(lastPayload("adjust_inventory")["p_delta"], "-2");
    EXPECT_EQ(lastPayload("adjust_inventory")["p_type"], "adjustment");
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 2);
}

TEST_F(ProductInventoryFlowTest, InvalidInputQueuesNothing) {
    auto flow = open(0);
    // An adjustment needs a reason or notes; this form has neither. The entry below fails for its
    // negative quantity instead.
    const StockOperationOutcome noReason = await(flow->record(StockOperationKind::Adjustment, form("5")));
    EXPECT_EQ(noReason.kind, Kind::Invalid);
    EXPECT_EQ(noReason.message, kStockReasonRefusal);
    EXPECT_EQ(await(flow->record(StockOperationKind::Entry, form("-1"))).kind, Kind::Invalid);
    EXPECT_TRUE(outbox().isEmpty());
    // Neither procedure was called: the refusal comes before anything is queued or sent.
    EXPECT_EQ(calls("adjust_inventory") + calls("register_stock_entry"), 0);
}

TEST_F(ProductInventoryFlowTest, ADoubleClickQueuesOneOperation) {
    auto flow = open(0);
    // A QCoro task runs until its first suspension as soon as it is called, so the flow is already
    // busy before anyone awaits the result.
    QCoro::Task<StockOperationOutcome> first = flow->record(StockOperationKind::Entry, form("2"));
    EXPECT_TRUE(flow->isBusy());
    // The second call is answered at once while the first is still pending, and queues nothing of
    // its own.
    EXPECT_EQ(await(flow->record(StockOperationKind::Entry, form("2"))).kind, Kind::Busy);
    EXPECT_EQ(await(std::move(first)).kind, Kind::Recorded);
    EXPECT_EQ(outbox().size(), 1);
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(ProductInventoryFlowTest, OfflineOperationWaitsInTheOutboxAndCountsAtOnce) {
    setProduct(0, 10);
    auto flow = open(0);
    // The connection goes only after open() has loaded the product, which the test needs to
    // compare stock.
    goOffline();
    const StockOperationOutcome outcome = await(flow->record(StockOperationKind::Entry, form("5")));
    EXPECT_EQ(outcome.kind, Kind::Queued);
    EXPECT_EQ(outcome.message, ProductInventoryFlow::kQueued);
    // Available stock counts what is waiting in the outbox, 10 + 5 = 15, while serverStock keeps
    // the last figure the server confirmed.
    ASSERT_TRUE(settleUntil([&] { return flow->product()->availableStock() == Decimal(15); }));
    EXPECT_EQ(flow->product()->serverStock(), Decimal(10));
}

TEST_F(ProductInventoryFlowTest, SellersRecordNothingAndTheServerRefusesThem) {
    auto flow = open(0);
    becomeRole("seller");
    // The role changes under an open flow, so the test waits until the flow has noticed; recording
    // earlier would still run as an administrator.
    ASSERT_TRUE(settleUntil([&] { return !flow->isAdmin(); }));
    EXPECT_EQ(await(flow->record(StockOperationKind::Entry, form("2"))).kind, Kind::NotAllowed);
    EXPECT_TRUE(outbox().isEmpty());
    // Another copy of the app that skipped the check: the server itself says no.
    for (const char* procedure : {"register_stock_entry", "adjust_inventory"}) {
        Json params{{"p_business", sstr(business())},
                    {"p_product", sstr(productId(0))},
                    {"p_notes", "x"},
                    {"p_idempotency_key", sstr(QUuid::createUuid().toString())}};
        // The two procedures take different fields: an entry has a quantity and an optional unit
        // cost, an adjustment a signed delta and a type.
        if (QLatin1String(procedure) == QLatin1String("register_stock_entry")) {
            params["p_quantity"] = "2";
            params["p_unit_cost_cup"] = nullptr;
        } else {
            params["p_delta"] = "-2";
            params["p_type"] = "loss";
        }
        EXPECT_ANY_THROW(rpc(QLatin1String(procedure), params)) << procedure;
    }
}

TEST_F(ProductInventoryFlowTest, TheServerAppliesAnOperationOnceAndChecksIt) {
    setProduct(0, 10);
    const std::string key = sstr(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const Json params{{"p_business", sstr(business())},
                      {"p_product", sstr(productId(0))},
                      {"p_delta", "-2"},
                      {"p_type", "loss"},
                      {"p_notes", "Vencido"},
                      {"p_idempotency_key", key}};
    const size_t before = movementsTable().size();
    rpc(QStringLiteral("adjust_inventory"), params);
    // The same idempotency key again: the repeat is accepted without an error but adds no
    // movement, so the stock falls once, from 10 to 8.
    rpc(QStringLiteral("adjust_inventory"), params);
    EXPECT_EQ(movementsTable().size(), before + 1);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 8);
    Json refused = params;
    // A fresh key, because with the one already applied a bad request could be answered as a
    // repeat instead of being checked.
    refused["p_idempotency_key"] = sstr(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // One field is spoiled at a time: a loss that adds stock, an unknown type, and a change of
    // zero.
    for (const auto& [field, value] :
         std::vector<std::pair<const char*, Json>>{{"p_delta", "2"}, {"p_type", "theft"}, {"p_delta", "0"}}) {
        Json bad = refused;
        bad[field] = value;
        EXPECT_ANY_THROW(rpc(QStringLiteral("adjust_inventory"), bad)) << field;
    }
    Json noReason = refused;
    noReason["p_type"] = "adjustment";
    // A lone space counts as no notes, and an adjustment without notes is refused by the server
    // too.
    noReason["p_notes"] = " ";
    EXPECT_ANY_THROW(rpc(QStringLiteral("adjust_inventory"), noReason));
    // Still 8: none of the refused calls touched the stock.
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 8);
}

TEST(MovementRowTextsTest, RowsSayWhatHappened) {
    const std::map<QString, QString> names{{QStringLiteral("u1"), QStringLiteral("Ana Pérez")}};
    // Local time keeps the expected "09:05" the same in whatever time zone the test runs.
    Movement entry{QStringLiteral("entry"), Decimal::parse("4"),
                   Decimal::parse("14"),    QStringLiteral("Compra"),
                   QStringLiteral("u1"),    QDateTime(QDate(2026, 3, 2), QTime(9, 5), Qt::LocalTime)};
    const MovementRowTexts in = movementRowTexts(entry, names);
    EXPECT_EQ(in.title, entry.label());
    EXPECT_EQ(in.subtitle, QStringLiteral("02/03/2026 09:05 · Ana Pérez · Compra"));
    EXPECT_EQ(in.quantity, QStringLiteral("+4"));
    EXPECT_EQ(in.after, QStringLiteral("queda 14"));
    EXPECT_TRUE(in.increase);

    // A zero change has no sign and is not an increase. Empty notes and an author missing from the
    // names drop out together with their separators, leaving the date alone.
    Movement zero = entry;
    zero.quantityDelta = Decimal(0);
    zero.notes = QString();
    zero.createdBy = QStringLiteral("unknown");
    const MovementRowTexts flat = movementRowTexts(zero, names);
    EXPECT_EQ(flat.subtitle, QStringLiteral("02/03/2026 09:05"));
    EXPECT_EQ(flat.quantity, QStringLiteral("0"));
    EXPECT_FALSE(flat.increase);

    Movement loss = entry;
    loss.quantityDelta = Decimal::parse("-1.5");
    // A negative quantity brings its own sign from Money::qty; only an increase gets a "+" added.
    EXPECT_EQ(movementRowTexts(loss, names).quantity, Money::qty(Decimal::parse("-1.5")));
}

} // namespace
