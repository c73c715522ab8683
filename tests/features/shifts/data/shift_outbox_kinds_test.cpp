/*
 * Checks that queued shift operations reach their server procedures, and that an unsent opening or
 * closing can be found for a user. Operations are put in the outbox and sent by a sync pass, or
 * left there and looked up in the database.
 */
#include "core/sync/sync_fixture.h"

#include "features/shifts/data/shift_outbox_kinds.h"

namespace verallo::test {
namespace {

using ShiftOutboxTest = SyncTest;

TEST_F(ShiftOutboxTest, ShiftAndCashMovementUseTheirProcedures) {
    // The shift is queued ahead of the movement that names it in p_shift.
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
    expectConverged();
}

TEST_F(ShiftOutboxTest, AnUnsentOpeningOrClosingIsSeenUntilItIsSent) {
    EXPECT_FALSE(await(hasUnsentShiftOp(*db, shop.userId)));
    enqueue(QStringLiteral("cash_movement"), Json{{"p_id", "move-1"}});
    // A cash movement does not count as an unsent shift operation; the opening queued next does,
    // for its own user and nobody else.
    EXPECT_FALSE(await(hasUnsentShiftOp(*db, shop.userId)));
    enqueue(QStringLiteral("start_shift"), Json{{"p_id", "shift-1"}, {"p_opening", "100"}});
    EXPECT_TRUE(await(hasUnsentShiftOp(*db, shop.userId)));
    EXPECT_FALSE(await(hasUnsentShiftOp(*db, QStringLiteral("someone-else"))));
}

} // namespace
} // namespace verallo::test
