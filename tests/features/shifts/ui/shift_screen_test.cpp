/*
 * Runs the shift screen with real widgets in a window and checks what a person sees and can reach:
 * cards, sheets, messages, summary lines and keyboard focus, along with the operations queued. A
 * test calls open, then taps or types, and settleUntil flushes the container and handles events
 * until the screen has caught up. Starting a shift replaces the start card with the open card and
 * closing brings a new start card, so card pointers must be fetched again after such a change.
 * Sheets and summaries in dialogs are looked up under the window, as they do not belong to the
 * screen's own tree.
 */
#include "../shifts_fixture.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "features/shifts/data/shift_summary.h"
#include "features/shifts/ui/cash_move_sheet.h"
#include "features/shifts/ui/close_sheet.h"
#include "features/shifts/ui/open_card.h"
#include "features/shifts/ui/open_card_flow.h"
#include "features/shifts/ui/shift_screen.h"
#include "features/shifts/ui/start_card.h"
#include "features/shifts/ui/summary_view.h"
#include "features/shifts/ui/team_section.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include <algorithm>

using namespace verallo;
using namespace verallo::test;

namespace {

// The shift screen in a window of its own over the demo shop.
class ShiftScreenTest : public ShiftsTest {
protected:
    // Motion stays reduced for the life of the fixture, so the tests do not have to wait for
    // animations.
    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> window;
    // Owned by window as its child, so it dangles once the window is reset.
    ShiftScreen* screen = nullptr;

    // The window has no layout, so the screen is sized by hand here and again wherever a test
    // resizes the window. Data set in the backend before this call is what the first load finds.
    void open() {
        window = std::make_unique<QWidget>();
        window->resize(700, 1400);
        screen = new ShiftScreen(*container, window.get());
        screen->resize(window->size());
        window->show();
        settleUntil([&] { return !screen->loader(); });
    }
    void TearDown() override {
        // The widgets go first, while the container they were built on is still there. Objects
        // given to deleteLater need the explicit DeferredDelete pass, as no event loop is left to
        // return to.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShiftsTest::TearDown();
    }
    // The flush is part of the condition, so provider changes reach the widgets on each try. The
    // extra rounds of events let posted work such as focus changes finish. A timeout is already
    // recorded as a failure here; the result lets the caller stop with ASSERT_TRUE.
    bool settleUntil(const std::function<bool()>& done) {
        const bool reached = runUntil([&] {
            container->flush();
            return done();
        });
        EXPECT_TRUE(reached);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        return reached;
    }
    // A null target fails the test but leaves just this function, so the caller goes on. The click
    // is a real mouse event at the centre, which a disabled button ignores.
    static void tap(QWidget* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    QList<SoftDialog*> dialogs() const { return window->findChildren<SoftDialog*>(); }
    // The message on screen, which is then closed so that the next one shows.
    QString takeMessage() {
        MessageBarManager* manager = MessageBarManager::forContext(window.get());
        // With no message on screen the result is empty, so a comparison with the expected text
        // fails instead of crashing.
        if (!manager || !manager->current())
            return QString();
        const QString text = manager->current()->text();
        manager->closeCurrent();
        return text;
    }
    // A line with both halves becomes "left=right", such as "Efectivo contado=1.500 CUP"; one
    // without a right half is its left text alone. Newlines between them let a test search for a
    // single line.
    static QString shownText(const QList<SummaryLine>& lines) {
        QStringList texts;
        for (const SummaryLine& line : lines)
            texts << line.left + (line.right.isEmpty() ? QString() : QLatin1Char('=') + line.right);
        return texts.join(QLatin1Char('\n'));
    }
};

TEST_F(ShiftScreenTest, ASellerOpensAndClosesTheirShiftAndSeesTheReconciliation) {
    signInAsSeller();
    open();
    ASSERT_NE(screen->startCard(), nullptr);
    EXPECT_EQ(screen->teamSection(), nullptr) << "a seller never sees the team";

    // The dot groups thousands: this is a float of 1500, which the card shows again as "1.500".
    screen->startCard()->field(QStringLiteral("cup_cash"))->setText(QStringLiteral("1.500"));
    tap(screen->startCard()->startButton());
    ASSERT_TRUE(settleUntil([&] { return screen->openCard() != nullptr; }));
    OpenCard* card = screen->openCard();
    EXPECT_EQ(card->sinceLine()->text(),
              QStringLiteral("Desde ") + shiftClock(clock.now()) + QStringLiteral(" · fondo 1.500 CUP"));
    EXPECT_FALSE(card->expenseButton()->isVisibleTo(card)) << "this shop does not let sellers take money out";
    EXPECT_TRUE(card->cashInButton()->isVisibleTo(card));
    ASSERT_TRUE(settleUntil([&] { return card->flow()->live() == OpenCardFlow::Live::Ready; }));
    EXPECT_TRUE(shownText(card->summaryView()->lines()).startsWith(QStringLiteral("0 CUP en 0 ventas")));

    // Two taps on the close button: one sheet.
    tap(card->closeButton());
    tap(card->closeButton());
    ASSERT_TRUE(settleUntil([&] { return window->findChild<CloseSheet*>() != nullptr; }));
    EXPECT_EQ(window->findChildren<CloseSheet*>().size(), 1);
    // The button shows it is loading while the sheet is open, which also tells the user why the
    // second tap did nothing.
    EXPECT_TRUE(card->closeButton()->spec().loading);

    CloseSheet* sheet = window->findChild<CloseSheet*>();
    sheet->field(QStringLiteral("cup_cash"))->setText(QStringLiteral("1500"));
    tap(sheet->submitButton());
    // An empty field is not taken as zero. The sheet stays open with its message, so the same
    // pointer is used for the second try.
    EXPECT_EQ(takeMessage(), QStringLiteral("Falta CUP por transferencia. Si no hubo nada, pon 0"));
    sheet->field(QStringLiteral("cup_transfer"))->setText(QStringLiteral("0"));
    tap(sheet->submitButton());

    // The new start card and the summary may arrive at different turns of the event loop, so both
    // are awaited.
    ASSERT_TRUE(
        settleUntil([&] { return screen->startCard() != nullptr && window->findChild<SummaryView*>(); }));
    SummaryView* closed = nullptr;
    for (SummaryView* view : window->findChildren<SummaryView*>())
        if (view->window() == window.get() && view->parentWidget() && !view->isAncestorOf(screen))
            closed = view;
    ASSERT_NE(closed, nullptr);
    // Nothing was sold or moved, so the expected cash is the float: 1500 counted against 1500
    // leaves no difference.
    const QString summary = shownText(closed->lines());
    EXPECT_TRUE(summary.contains(QStringLiteral("Efectivo contado=1.500 CUP"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Cuadra exacto"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("El cuadre se calcula"))) << "the shift is closed";
    EXPECT_EQ(opsOfKind(QStringLiteral("close_shift")).size(), 1);
    EXPECT_EQ(shift(), std::nullopt);
}

TEST_F(ShiftScreenTest, AFloatThatDoesNotReadIsNamedAndNothingIsSent) {
    open();
    screen->startCard()->field(QStringLiteral("cup_cash"))->setText(QStringLiteral("mil"));
    tap(screen->startCard()->startButton());
    EXPECT_EQ(takeMessage(), QStringLiteral("Revisa el fondo de CUP en efectivo"));
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_NE(screen->startCard(), nullptr);
    // The text stays in the field, so the user can correct it instead of typing it again.
    EXPECT_EQ(screen->startCard()->field(QStringLiteral("cup_cash"))->text(), QStringLiteral("mil"));
}

TEST_F(ShiftScreenTest, TheAdministratorSeesTheTeamWhateverTheCardShows) {
    // The profile is given its empty name before the screen loads, so the team list has to find a
    // substitute for it.
    backend.setTable(QStringLiteral("profiles"),
                     Json::array({Json{{"id", sstr(userId())}, {"full_name", ""}}}));
    open();
    ASSERT_NE(screen->teamSection(), nullptr);
    TeamSection* team = screen->teamSection();
    EXPECT_TRUE(settleUntil([&] { return team->listNote()->isVisibleTo(team); }));
    EXPECT_EQ(team->listNote()->text(), QStringLiteral("Todavía no hay turnos."));

    screen->startCard()->field(QStringLiteral("cup_cash"))->setText(QStringLiteral("200"));
    tap(screen->startCard()->startButton());
    ASSERT_TRUE(settleUntil([&] { return screen->openCard() != nullptr; }));
    // The team section is the same object after the cards have changed, so the pointer taken above
    // stays good.
    EXPECT_EQ(screen->teamSection(), team);
    // The refresh asks the server for its shifts, so the start must have been sent first. Before
    // the operation exists, value(0) gives a default one and the condition can be polled.
    ASSERT_TRUE(settleUntil(
        [&] { return opsOfKind(QStringLiteral("start_shift")).value(0).status == OutboxStatus::Synced; }));
    tap(screen->refreshButton());
    ASSERT_TRUE(settleUntil([&] { return team->shiftRows().size() == 1; }));

    // The member without a name is "Usuario"; the open shift's summary is live.
    team->openShift(0);
    // The open card has a SummaryView of its own inside the screen; one outside it belongs to the
    // dialog.
    ASSERT_TRUE(settleUntil([&] {
        for (SummaryView* view : window->findChildren<SummaryView*>())
            if (!screen->isAncestorOf(view))
                return true;
        return false;
    }));
    QStringList titles;
    for (TextBlock* text : dialogs().value(0)->findChildren<TextBlock*>())
        titles << text->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Usuario"))) << sstr(titles.join(QStringLiteral(" | ")));
    EXPECT_TRUE(titles.contains(QStringLiteral("El cuadre se calcula al terminar el turno.")));
    EXPECT_EQ(calls("shift_summary") >= 1, true);
}

TEST_F(ShiftScreenTest, OpenAndClosedShiftsLineUpTheirNamesAtALargerTextSize) {
    setTextScale(1.5);
    openShiftElsewhere();
    // A copy of the open shift with its own id and an end time gives the list one row of each
    // kind, for the same member.
    Json closed = backend.table(QStringLiteral("shifts")).back();
    closed["id"] = "shift-closed";
    closed["started_at"] = "2026-12-14T10:00:00.000Z";
    closed["ended_at"] = "2026-12-14T18:00:00.000Z";
    backend.table(QStringLiteral("shifts")).push_back(closed);
    open();
    TeamSection* team = screen->teamSection();
    const bool listed = settleUntil([&] { return team->shiftRows().size() == 2; });
    // The position is taken relative to the row, so the two rows compare whatever their place in
    // the list.
    const auto nameAt = [](QWidget* row) {
        return row->findChild<TextBlock*>()->mapTo(row, QPoint(0, 0)).x();
    };
    // A plain condition and no ASSERT, because an early return would skip the reset below and
    // leave the larger text to the tests that follow.
    if (listed)
        EXPECT_EQ(nameAt(team->shiftRows()[0]), nameAt(team->shiftRows()[1]));
    setTextScale(1.0);
}

TEST_F(ShiftScreenTest, TheTeamSettingsAreSwitches) {
    // The indicator's width is asked of the widget's style, so the theme has to be in place before
    // the switches are measured.
    applyTheme(buildTheme(Brightness::Light, false));
    open();
    ASSERT_NE(screen->teamSection(), nullptr);
    // The theme draws a switch 40 wide where a tick box takes 20.
    for (QCheckBox* each : {screen->teamSection()->requireSwitch(), screen->teamSection()->withdrawSwitch()})
        EXPECT_EQ(each->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, each), 40)
            << sstr(each->accessibleName());
}

TEST_F(ShiftScreenTest, ACashMoveFromTheCardIsListedAndTheSummaryReloads) {
    open();
    screen->startCard()->field(QStringLiteral("cup_cash"))->setText(QStringLiteral("300"));
    tap(screen->startCard()->startButton());
    ASSERT_TRUE(settleUntil([&] {
        return screen->openCard() && screen->openCard()->flow()->live() == OpenCardFlow::Live::Ready;
    }));
    OpenCard* card = screen->openCard();
    EXPECT_TRUE(card->expenseButton()->isVisibleTo(card)) << "an administrator always may";
    // Opening the card has already loaded summaries, so the reload is recognised by the count
    // going above this number.
    const int summaries = calls("shift_summary");

    tap(card->expenseButton());
    ASSERT_TRUE(settleUntil([&] { return window->findChild<MoveSheet*>() != nullptr; }));
    MoveSheet* sheet = window->findChild<MoveSheet*>();
    EXPECT_TRUE(sheet->methodChips().isEmpty()) << "one cash code: no choice";
    // The comma is the decimal sign: "45,5" is shown below as 45,50.
    sheet->amountField()->setText(QStringLiteral("45,5"));
    sheet->reasonField()->setText(QStringLiteral("Hielo"));
    tap(sheet->submitButton());
    // A typed reason is not enough for an expense; a category must be chosen as well.
    EXPECT_EQ(takeMessage(), QStringLiteral("Toca en qué se fue el dinero"));
    // The chip does two things: it replaces the typed "Hielo" with its own label and sets the
    // category that is sent as "mercancia".
    for (VrPill* chip : sheet->shortcutChips())
        if (chip->label() == QStringLiteral("Mercancía"))
            tap(chip);
    EXPECT_EQ(sheet->reasonField()->text(), QStringLiteral("Mercancía"));
    tap(sheet->submitButton());

    ASSERT_TRUE(settleUntil([&] {
        MessageBarManager* manager = MessageBarManager::forContext(window.get());
        return card->movesList()->lines().size() == 1 && manager && manager->current();
    }));
    EXPECT_EQ(takeMessage(), QStringLiteral("Gasto anotado."));
    // The sign is U+2212, the true minus, so a text with a plain hyphen would not match.
    EXPECT_EQ(card->movesList()->lines()[0].amount, QStringLiteral("\u221245,50 CUP"));
    // Both halves are needed: the count alone rises while the answer is still on its way, and
    // Ready alone could be the summary from before the move.
    ASSERT_TRUE(settleUntil([&] {
        return calls("shift_summary") > summaries && card->flow()->live() == OpenCardFlow::Live::Ready;
    }));
    EXPECT_TRUE(
        shownText(card->summaryView()->lines()).contains(QStringLiteral("Salidas de caja=\u221245,50 CUP")));
    EXPECT_EQ(payloadOf(opsOfKind(QStringLiteral("cash_movement"))[0])["p_category"], "mercancia");
}

TEST_F(ShiftScreenTest, TheSheetsOpenWithTheKeysInTheirFirstField) {
    open();
    // Started through the controller, not the card; the screen follows the shift itself and shows
    // the open card.
    await(controller().start(Decimal(0), {}));
    ASSERT_TRUE(settleUntil([&] {
        return screen->openCard() && screen->openCard()->flow()->live() == OpenCardFlow::Live::Ready;
    }));
    OpenCard* card = screen->openCard();

    // What is typed straight away is the amount, not lost.
    tap(card->expenseButton());
    ASSERT_TRUE(settleUntil([&] { return window->findChild<MoveSheet*>() != nullptr; }));
    MoveSheet* move = window->findChild<MoveSheet*>();
    ASSERT_EQ(window->focusWidget(), move->amountField());
    QTest::keyClicks(window->focusWidget(), QStringLiteral("250"));
    EXPECT_EQ(move->amountField()->text(), QStringLiteral("250"));
    // The first sheet must be gone before the next one is opened, or the focus could still be in
    // it.
    dialogs().value(0)->pop();
    ASSERT_TRUE(settleUntil([&] { return dialogs().isEmpty(); }));

    tap(card->closeButton());
    ASSERT_TRUE(settleUntil([&] { return window->findChild<CloseSheet*>() != nullptr; }));
    CloseSheet* close = window->findChild<CloseSheet*>();
    EXPECT_EQ(window->focusWidget(), close->field(QStringLiteral("cup_cash")));
}

TEST_F(ShiftScreenTest, TabVisitsTheCardTopToBottomAndThenTheTeam) {
    // Two cash codes give the start card two fields, so the order between fields is checked too.
    for (Json& row : backend.table(QStringLiteral("businesses")))
        row["settings"]["payment_methods"] = Json::array({"cup_cash", "usd_cash"});
    open();
    ASSERT_TRUE(settleUntil([&] {
        return screen->startCard() && screen->startCard()->field(QStringLiteral("usd_cash")) &&
               screen->teamSection();
    }));
    // Where each of `wanted` stands among the stops Tab visits; -1 for one it never reaches.
    const auto stopsOf = [&](const QList<QWidget*>& wanted) {
        const QList<QWidget*> stops = focusStops(window.get());
        QList<qsizetype> at;
        for (QWidget* each : wanted)
            at << stops.indexOf(each);
        return at;
    };
    // Other stops may stand between the wanted ones: 1, 4, 6 passes. The -1 is ruled out
    // separately, since -1, 2, 5 is sorted as well.
    const auto ascending = [](const QList<qsizetype>& at) {
        return !at.contains(-1) && std::is_sorted(at.begin(), at.end());
    };
    StartCard* start = screen->startCard();
    TeamSection* team = screen->teamSection();
    EXPECT_TRUE(ascending(stopsOf({screen->refreshButton(), start->field(QStringLiteral("cup_cash")),
                                   start->field(QStringLiteral("usd_cash")), start->startButton(),
                                   team->requireSwitch(), team->withdrawSwitch()})))
        << "the fields, then their button, then the team";

    tap(start->startButton());
    ASSERT_TRUE(settleUntil([&] { return screen->openCard() != nullptr; }));
    ASSERT_TRUE(settleUntil(
        [&] { return opsOfKind(QStringLiteral("start_shift")).value(0).status == OutboxStatus::Synced; }));
    tap(screen->refreshButton());
    // The refresh builds the card again from the server's answer: wait for both, not the team alone.
    ASSERT_TRUE(settleUntil([&] { return team->shiftRows().size() == 1 && screen->openCard() != nullptr; }));
    // Fetched after the refresh, as a pointer to the card from before it would be to a deleted
    // widget.
    OpenCard* card = screen->openCard();
    EXPECT_TRUE(ascending(stopsOf({card->expenseButton(), card->cashInButton(), card->closeButton(),
                                   team->requireSwitch(), team->withdrawSwitch(), team->shiftRows()[0]})))
        << "the open card's buttons, then the team and its shifts";
}

TEST_F(ShiftScreenTest, AShiftStartedAndClosedFromTheKeyboardKeepsTheKeysOnTheCard) {
    open();
    KeyButton* start = screen->startCard()->startButton();
    start->setFocus();
    ASSERT_EQ(window->focusWidget(), start);
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return screen->openCard() != nullptr; }));
    // The button that had the focus went away with its card, so the screen has to hand the keys to
    // the new one.
    EXPECT_EQ(window->focusWidget(), screen->openCard()->expenseButton());
    ASSERT_TRUE(
        settleUntil([&] { return screen->openCard()->flow()->live() != OpenCardFlow::Live::Loading; }));

    // Closed from the keyboard too: once the summary is put away, the keys are in the new start card.
    KeyButton* close = screen->openCard()->closeButton();
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return window->findChild<CloseSheet*>() != nullptr; }));
    // Each Tab must lead to the next field, and the last one to the submit button, which the
    // Return after the loop presses. Zeros are typed because an empty field would be refused.
    for (const QString& code : {QStringLiteral("cup_cash"), QStringLiteral("cup_transfer")}) {
        ASSERT_EQ(window->focusWidget(), window->findChild<CloseSheet*>()->field(code));
        QTest::keyClicks(window->focusWidget(), QStringLiteral("0"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] {
        // Exactly one dialog means the close sheet has gone and the summary alone is left for
        // Escape to put away.
        return screen->startCard() && dialogs().size() == 1 && dialogs()[0]->findChild<SummaryView*>();
    }));
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([&] { return dialogs().isEmpty(); }));
    EXPECT_EQ(window->focusWidget(), screen->startCard()->field(QStringLiteral("cup_cash")));
}

TEST_F(ShiftScreenTest, ASheetInANarrowWindowFitsInIt) {
    open();
    window->resize(400, 900);
    screen->resize(window->size());
    await(controller().start(Decimal(0), {}));
    ASSERT_TRUE(settleUntil([&] {
        return screen->openCard() && screen->openCard()->flow()->live() == OpenCardFlow::Live::Ready;
    }));
    tap(screen->openCard()->closeButton());
    ASSERT_TRUE(settleUntil([&] { return window->findChild<CloseSheet*>() != nullptr; }));
    CloseSheet* sheet = window->findChild<CloseSheet*>();
    // Its column keeps the same margin on both sides, inside the window.
    const QRect shown(sheet->mapTo(window.get(), QPoint(0, 0)), sheet->size());
    EXPECT_GT(shown.left(), 0);
    EXPECT_EQ(window->width() - 1 - shown.right(), shown.left())
        << "from " << shown.left() << " to " << shown.right() << " of " << window->width();
}

TEST_F(ShiftScreenTest, ARefusedCashMoveShowsItsErrorAndADismissedSheetRecordsNothing) {
    signInAsSeller();
    open();
    await(controller().start(Decimal(0), {}));
    // Takes the place of the sheet and answers at once. The captured answer lives in the lambda
    // object and not in the coroutine, so that object has to last until the task has ended.
    const auto answer = [](std::optional<CashMoveAnswer> given) {
        return [given](QWidget*, QString, QStringList,
                       QString) -> QCoro::Task<std::optional<CashMoveAnswer>> { co_return given; };
    };
    // Dismissing the sheet gives false without queuing anything or asking the server.
    EXPECT_FALSE(await(addCashMove(screen, *container, QStringLiteral("out"), answer(std::nullopt))));
    EXPECT_TRUE(opsOfKind(QStringLiteral("cash_movement")).isEmpty());

    const CashMoveAnswer taxi{Decimal(80), QStringLiteral("transporte"), QStringLiteral("cup_cash"),
                              QStringLiteral("Taxi")};
    // The sheet was filled in properly, but a seller may not take money out here, so the move ends
    // as false with the reason on screen.
    EXPECT_FALSE(await(addCashMove(screen, *container, QStringLiteral("out"), answer(taxi))));
    EXPECT_EQ(takeMessage(),
              QStringLiteral("El dueño no permite sacar dinero de la caja. Pídele que lo active."));

    // Money coming in needs no such permission. This time the server is out of reach, which must
    // not be reported as an error.
    goOfflineForShifts();
    EXPECT_TRUE(await(addCashMove(screen, *container, QStringLiteral("in"),
                                  answer(CashMoveAnswer{Decimal(20), std::nullopt, QStringLiteral("cup_cash"),
                                                        QStringLiteral("Cambio")}))))
        << "queued offline counts as recorded";
    EXPECT_EQ(takeMessage(), QStringLiteral("Entrada de caja anotada."));
}

} // namespace
