/*
 * Runs the shift gate against the fake backend of the fixture, from the shop's setting to a
 * refused or accepted sale. The setting lives in the backend's business rows, the requirement
 * provider reads it and stores the answer on the device, and the gate combines it with the role
 * and the open shift. A change made to the rows reaches the container after the requirement
 * provider is invalidated or first read. The last tests hold the requirement open or make its
 * request fail, to show what the gate and the stored answer do then.
 */
#include "../shifts_fixture.h"

#include "features/sales/data/new_sale_controller.h"
#include "features/shifts/data/shift_gate.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class ShiftGateTest : public ShiftsTest {
protected:
    // The gate once the requirement and the shift have loaded.
    bool gate() {
        // Both loads must be over, since the gate stays open while the requirement is loading and
        // an early read would pass for a shop without one.
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(requireShiftProvider).isLoading() &&
                   !container->read(shiftProvider).isLoading();
        }));
        container->flush();
        return container->read(shiftGateProvider);
    }
    bool required() { return await(container->readFuture(requireShiftProvider).task()); }
    std::optional<QString> keptRequirement() {
        return await(db->getValue(kv::requireShift(business()).name()));
    }
    // Changes the setting in the backend's rows, not in the container. A requirement that has
    // already loaded must be invalidated to see it.
    void setRequirement(const Json& value) {
        for (Json& row : backend.table(QStringLiteral("businesses")))
            row["settings"]["require_shift"] = value;
    }
};

TEST_F(ShiftGateTest, ASellerOfAShopThatRequiresShiftsCannotSellWithoutAnOpenShift) {
    signInAsSeller(Json{{"require_shift", true}});
    EXPECT_TRUE(gate());
    // The new sale follows the gate.
    NewSaleController newSale(*container);
    EXPECT_TRUE(newSale.shiftGated());

    // The server refuses the sale all the same, whatever the device shows.
    const SaleResult refused = sellAsSignedIn(0, "1");
    EXPECT_EQ(refused.op.status, OutboxStatus::Failed);
    EXPECT_EQ(refused.op.lastError, QStringLiteral("SHIFT_REQUIRED"));
    // The refused sale took nothing from the stock on the server.
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 48);

    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(100), {}));
    EXPECT_FALSE(gate());
    // The same controller object is asked before, during and after the shift, so its answer has to
    // change with the gate and cannot be fixed at construction.
    EXPECT_FALSE(newSale.shiftGated());
    const SaleResult sold = sellAsSignedIn(0, "1");
    EXPECT_EQ(sold.op.status, OutboxStatus::Synced) << sold.op.lastError.value_or(QString()).toStdString();

    const std::optional<Json> summary =
        await(controller().close({{QStringLiteral("cup_cash"), Decimal(280)}}, std::nullopt));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->value("sales_count", Json()), 1) << "the sale of the shift is in its reconciliation";
    EXPECT_TRUE(gate()) << "closed: blocked again";
    EXPECT_TRUE(newSale.shiftGated());
}

TEST_F(ShiftGateTest, AnAdministratorAlwaysCanSell) {
    setRequirement(true);
    // Confirms that the requirement did load as true, so the open gate below comes from the role
    // and not from a missing setting.
    EXPECT_TRUE(required());
    EXPECT_EQ(shift(), std::nullopt);
    EXPECT_FALSE(gate());
    EXPECT_EQ(sellAsSignedIn(1, "2").op.status, OutboxStatus::Synced);
}

TEST_F(ShiftGateTest, ASellerIsNotBlockedWhileTheRequirementIsUnknownOrOff) {
    signInAsSeller();
    EXPECT_FALSE(gate()) << "not required";
    EXPECT_EQ(sellAsSignedIn(0, "1").op.status, OutboxStatus::Synced);

    // The requirement still loading: not blocked yet.
    Promise<bool> answer;
    // A second container over the same client, database and sync service, in which the requirement
    // alone is held back by the promise.
    ProviderContainer waiting(std::vector<Override>{
        backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
        syncServiceProvider.overrideWithValue(sync),
        requireShiftProvider.overrideWith([answer](Ref&) { return answer.future().task(); })});
    // Waits for the shift only. The gate helper would not do here, because it also waits for the
    // requirement, which stays loading until the promise is completed.
    ASSERT_TRUE(runUntil([&] {
        waiting.flush();
        return !waiting.read(shiftProvider).isLoading();
    }));
    EXPECT_FALSE(waiting.read(shiftGateProvider));
    answer.complete(true);
    EXPECT_TRUE(runUntil([&] {
        waiting.flush();
        return waiting.read(shiftGateProvider);
    }));
    waiting.dispose();
}

TEST_F(ShiftGateTest, OnlyTheJsonTrueRequiresAShiftAndOfflineTheStoredAnswerStands) {
    struct Case {
        const char* name;
        Json value;
        bool expected;
    };
    // Values that other code might take for true, such as the text "true" or the number 1, count
    // as off and are stored as "0".
    const Case cases[] = {{"true", true, true},
                          {"the text true", "true", false},
                          {"one", 1, false},
                          {"false", false, false},
                          {"null", nullptr, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        setRequirement(each.value);
        container->invalidate(requireShiftProvider);
        EXPECT_EQ(required(), each.expected);
        EXPECT_EQ(keptRequirement(), each.expected ? QStringLiteral("1") : QStringLiteral("0"));
    }

    setRequirement(true);
    container->invalidate(requireShiftProvider);
    EXPECT_TRUE(required());
    backend.addFault("GET", "/rest/v1/businesses", Fault::answer(503, Json{{"message", "down"}}));
    // The server now says false, so a true answer can only come from the copy stored before the
    // fault.
    setRequirement(false);
    container->invalidate(requireShiftProvider);
    EXPECT_TRUE(required()) << "offline: the last answer stored";

    // Never stored: not required.
    await(db->setValue(kv::requireShift(business()).name(), QString()));
    // The fault still stands, so this answer is reached without the server as well.
    container->invalidate(requireShiftProvider);
    EXPECT_FALSE(required());
}

} // namespace
