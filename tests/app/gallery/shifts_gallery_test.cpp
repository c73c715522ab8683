/*
 * Drives the shift screen against a fake backend and saves pictures of it without a shift, with an
 * open one, and with the closing, cash move and summary dialogs on top. seed fills the backend's
 * tables, openShiftWithMoves opens the owner's shift through its controller, ready waits for the
 * providers to reach the screen, and shoot takes the picture. Tests that need an open shift create
 * it before the screen. Dialogs are opened without waiting for their answer, shot, and then
 * popped.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vr_page.h"
#include "core/providers.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_lists.h"
#include "features/shifts/ui/cash_move_sheet.h"
#include "features/shifts/ui/close_sheet.h"
#include "features/shifts/ui/open_card.h"
#include "features/shifts/ui/open_card_flow.h"
#include "features/shifts/ui/shift_screen.h"
#include "features/shifts/ui/summary_dialogs.h"
#include "features/shifts/ui/summary_view.h"
#include "features/shifts/ui/team_section.h"
#include "support/event_loop.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The shift screen of the demo shop's owner, shot light, then dark after switching the theme at run time
// with the screen up; the texts of the dark shot must stand at least 4.5:1 from what is behind them.
class ShiftsGallery : public DemoShopGallery {
protected:
    // Times on screen are the fixed ones of this clock.
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(13, 0), Qt::UTC)};
    // Declared after clock because it is built from it; members are destroyed in reverse, so the
    // scope ends while the clock still exists.
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};

    // Adds what the shift screen needs to the demo shop: three payment methods, required shifts,
    // and a seller with one open and one closed shift. The owner gets no shift here, which
    // ScreenWithoutAShift relies on; the other tests open one themselves.
    void seed() override {
        for (Json& row : net.backend.table(QStringLiteral("businesses")))
            row["settings"].update(
                Json{{"payment_methods", Json::array({"cup_cash", "cup_transfer", "usd_cash"})},
                     {"require_shift", true}});
        const QString seller = net.backend.addUser(QStringLiteral("luis@example.com"), kPassword);
        addMember(net.backend, shop.businessId, seller, "seller", "2026-12-01T10:00:00Z");
        net.backend.setTable(QStringLiteral("profiles"),
                             Json::array({Json{{"id", sstr(shop.userId)}, {"full_name", "Ana Pérez"}},
                                          Json{{"id", sstr(seller)}, {"full_name", "Luis Gómez"}}}));
        // The order of the two rows counts: ShiftDetailAndClosedShiftSummary takes the closed one
        // by index 1. A null ended_at marks the first as still open.
        Json& shifts = net.backend.table(QStringLiteral("shifts"));
        shifts.push_back(Json{{"id", "s-luis-1"},
                              {"business_id", sstr(shop.businessId)},
                              {"user_id", sstr(seller)},
                              {"started_at", "2026-12-15T08:00:00.000Z"},
                              {"ended_at", nullptr},
                              {"opening_cash", 800},
                              {"opening_extra", Json::object()}});
        shifts.push_back(Json{{"id", "s-luis-0"},
                              {"business_id", sstr(shop.businessId)},
                              {"user_id", sstr(seller)},
                              {"started_at", "2026-12-14T08:05:00.000Z"},
                              {"ended_at", "2026-12-14T17:40:00.000Z"},
                              {"opening_cash", 500},
                              {"opening_extra", Json::object()}});
    }

    void TearDown() override {
        // Connections the fake backend still holds are let go first, so that the base class does
        // not tear down around an unanswered request.
        net.backend.releaseHangingConnections();
        DemoShopGallery::TearDown();
    }

    // Waits until the screen shows what the providers say.
    void ready(ShiftScreen* screen) {
        // Three things can hold the screen back: a loader, a team section with no rows yet, or an
        // open card whose live figures are loading. A team section that stays empty never counts
        // as ready, which works because seed gives the seller shifts. Without an open card the
        // last check is skipped.
        EXPECT_TRUE(runUntil([&] {
            settle();
            if (screen->loader())
                return false;
            if (screen->teamSection() && !screen->teamSection()->shiftRows().size())
                return false;
            if (OpenCard* open = screen->openCard())
                return open->flow()->live() != OpenCardFlow::Live::Loading;
            return true;
        }));
        settle();
    }

    // Shoots `screen` at `size`, light then dark; `within`: only its texts are checked (a sheet over it).
    void shoot(const QString& name, QWidget* screen, QSize size, QWidget* within = nullptr) {
        // Turns open-wide into shift-open-wide. The qualified call reaches the base class; a plain
        // shoot would call this method again without end.
        DemoShopGallery::shoot(QStringLiteral("shift-") + name, screen, size, within);
    }

    // A shift of the owner with a sale and two cash moves on the server, and one move still on the device.
    void openShiftWithMoves() {
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(shiftProvider).isLoading();
        }));
        await(container->notifier(shiftProvider)
                  .start(Decimal(500), {{QStringLiteral("usd_cash"), Decimal(20)}}));
        // The sale goes straight into the server's table, not through the app. Its time is 60
        // seconds after the clock's current one, and the clock then moves two minutes, so the sale
        // falls inside the shift and before the first cash move.
        net.backend.table(QStringLiteral("sales"))
            .push_back(Json{{"id", "sale-1"},
                            {"business_id", sstr(shop.businessId)},
                            {"sold_by", sstr(shop.userId)},
                            {"sold_at", sstr(clock.now().addSecs(60).toString(Qt::ISODateWithMs))},
                            {"total_cup", 12500},
                            {"status", "completed"},
                            {"payment_method", "cup_cash"},
                            {"payment_status", "paid"}});
        clock.advance(2min);
        ShiftController& open = container->notifier(shiftProvider);
        await(open.addCashMovement(Decimal(250), QStringLiteral("mercancia"), QStringLiteral("out"),
                                   QStringLiteral("cup_cash"), QStringLiteral("Hielo y bolsas")));
        clock.advance(30min);
        await(open.addCashMovement(Decimal(5), std::nullopt, QStringLiteral("in"), QStringLiteral("usd_cash"),
                                   QStringLiteral("Cambio")));
        // Set after the first two moves, which reach the server, and before the third, which gets
        // a 502 and so stays on the device. The fault remains until a test calls clearFaults, so
        // the pictures of the open shift include an unsent move.
        net.backend.addFault("POST", QStringLiteral("/rpc/add_cash_movement"),
                             Fault::answer(502, Json{{"message", "bad gateway"}}));
        clock.advance(10min);
        await(open.addCashMovement(Decimal(100), QStringLiteral("transporte"), QStringLiteral("out"),
                                   QStringLiteral("cup_cash"), QStringLiteral("Taxi al almacén")));
    }
};

} // namespace

TEST_F(ShiftsGallery, ScreenWithoutAShift) {
    std::unique_ptr<ShiftScreen> screen(new ShiftScreen(*container));
    screen->resize(1100, 1300);
    screen->show();
    ready(screen.get());
    // The seller's open shift does not count here: the start card is for the owner, who has none.
    ASSERT_NE(screen->startCard(), nullptr);
    shoot(QStringLiteral("closed-wide"), screen.get(), {1100, 1300});
    shoot(QStringLiteral("closed-narrow"), screen.get(), {420, 1500});
}

TEST_F(ShiftsGallery, ScreenWithAnOpenShift) {
    openShiftWithMoves();
    std::unique_ptr<ShiftScreen> screen(new ShiftScreen(*container));
    screen->resize(1100, 1900);
    screen->show();
    ready(screen.get());
    ASSERT_NE(screen->openCard(), nullptr);
    // ready says nothing about the list of moves, so the test waits for it separately; a picture
    // taken earlier could lack it.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->openCard()->movesList()->isVisible();
    }));
    shoot(QStringLiteral("open-wide"), screen.get(), {1100, 2100});
    shoot(QStringLiteral("open-narrow"), screen.get(), {420, 2400});
}

TEST_F(ShiftsGallery, ClosingSheet) {
    openShiftWithMoves();
    std::unique_ptr<ShiftScreen> screen(new ShiftScreen(*container));
    screen->resize(1100, 900);
    screen->show();
    ready(screen.get());
    // SharedFuture starts the question and keeps its result while the test goes on. Awaiting it
    // here would get stuck, since the sheet is closed further down.
    const auto asking = SharedFuture<std::optional<ClosingCount>>::start(
        askClosingCount(screen.get(), {QStringLiteral("cup_cash"), QStringLiteral("cup_transfer"),
                                       QStringLiteral("usd_cash")}));
    settle();
    auto* sheet = screen->findChild<CloseSheet*>();
    ASSERT_NE(sheet, nullptr);
    // By the seeded figures the cash should be 500 + 12500 - 250 - 100 = 12650 CUP, so a count of
    // 12.600 is 50 short. The usd_cash field is left untouched, which shows the sheet with one
    // count still to be made.
    sheet->field(QStringLiteral("cup_cash"))->setText(QStringLiteral("12.600"));
    sheet->field(QStringLiteral("cup_transfer"))->setText(QStringLiteral("0"));
    shoot(QStringLiteral("closing-sheet"), screen.get(), {1100, 900}, screen->findChild<SoftDialog*>());
    shoot(QStringLiteral("closing-sheet-narrow"), screen.get(), {420, 900}, screen->findChild<SoftDialog*>());
    // Closing the dialog ends the question, and the wait after it keeps the question from
    // outliving the screen it was given.
    screen->findChild<SoftDialog*>()->pop();
    ASSERT_TRUE(runUntil([&] { return asking.isReady(); }));
}

TEST_F(ShiftsGallery, CashMoveSheet) {
    openShiftWithMoves();
    std::unique_ptr<ShiftScreen> screen(new ShiftScreen(*container));
    screen->resize(1100, 900);
    screen->show();
    ready(screen.get());
    const auto asking = SharedFuture<std::optional<CashMoveAnswer>>::start(
        askCashMove(screen.get(), QStringLiteral("out"),
                    {QStringLiteral("cup_cash"), QStringLiteral("usd_cash")}, QStringLiteral("cup_cash")));
    settle();
    auto* sheet = screen->findChild<MoveSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->amountField()->setText(QStringLiteral("350"));
    // Finds the chip by its visible label. If the label changes, no chip matches and the picture
    // shows the sheet without a shortcut chosen.
    for (VrPill* chip : sheet->shortcutChips())
        if (chip->label() == QStringLiteral("Transporte"))
            chip->accessibleNodePress();
    shoot(QStringLiteral("cash-move-sheet"), screen.get(), {1100, 900}, screen->findChild<SoftDialog*>());
    screen->findChild<SoftDialog*>()->pop();
    ASSERT_TRUE(runUntil([&] { return asking.isReady(); }));
}

TEST_F(ShiftsGallery, ShiftDetailAndClosedShiftSummary) {
    openShiftWithMoves();
    std::unique_ptr<ShiftScreen> screen(new ShiftScreen(*container));
    screen->resize(1100, 900);
    screen->show();
    ready(screen.get());

    // A closed shift of the team, from the administrator's list.
    const Json closed = net.backend.table(QStringLiteral("shifts"))[1];
    // Guards the index above: if seed gains or reorders shifts, the test stops here and does not
    // shoot the wrong one.
    ASSERT_EQ(closed["id"], "s-luis-0");
    SoftDialog* detail =
        openShiftDetail(screen.get(), *container, ShiftEntry::fromRow(closed), QStringLiteral("Luis Gómez"));
    ASSERT_TRUE(runUntil([&] {
        settle();
        return detail->findChild<SummaryView*>() != nullptr;
    }));
    shoot(QStringLiteral("team-detail"), screen.get(), {1100, 900}, detail);
    detail->pop();
    settle();

    // The owner's own shift, just closed with the server's reconciliation (the unsent move goes first).
    net.backend.clearFaults();
    // Against the seeded moves these counts are 50 CUP short, 12600 for 12650, and 5 USD short, 20
    // for the opening 20 plus the 5 taken in, so the summary has differences to show.
    const std::optional<Json> summary = await(container->notifier(shiftProvider)
                                                  .close({{QStringLiteral("cup_cash"), Decimal(12600)},
                                                          {QStringLiteral("cup_transfer"), Decimal(0)},
                                                          {QStringLiteral("usd_cash"), Decimal(20)}},
                                                         std::nullopt));
    ASSERT_TRUE(summary);
    SoftDialog* done = showClosedShiftSummary(screen.get(), *container, *summary);
    settle();
    shoot(QStringLiteral("closed-summary"), screen.get(), {1100, 900}, done);
    done->pop();
}
