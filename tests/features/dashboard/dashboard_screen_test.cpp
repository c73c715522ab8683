/*
 * Drives the dashboard screen inside a test window against a fake backend, a local database and a
 * clock the tests move by hand, then checks its smaller painted widgets on their own. A screen
 * test first prepares the server rows, queued sales or faults, then opens the screen at a width
 * that picks the narrow or the wide layout, and polls until the flow's view holds the expected
 * figures. Taps and keys end in two recorded lists of locations, one for pages pushed and one for
 * places switched to, so navigation is checked without any real page. The HelpNote and GoalRing
 * tests need no backend: they switch reduced motion on or off and set the animation's time
 * directly.
 */
#include "dashboard_fixture.h"

#include "app/ui/accordion_section.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/help_note.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/rolling_number.h"
#include "app/ui/skeleton.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/verallo_loader.h"
#include "features/dashboard/ui/dashboard_bodies.h"
#include "features/dashboard/ui/dashboard_parts.h"
#include "features/dashboard/ui/first_steps_card.h"
#include "features/dashboard/ui/goal_ring.h"
#include "features/dashboard/ui/hero_card.h"
#include "features/dashboard/ui/home_tiles.h"
#include "features/products/data/product_refresh.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/ui/cash_move_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class DashboardScreenTest : public DashboardUiTest {
protected:
    QStringList pushed;
    QStringList went;
    DashboardScreen* screen = nullptr;

    // The catalogue is refreshed and seen to hold its seven products before any screen exists, so
    // a test that opens the dashboard starts from known stock.
    void SetUp() override {
        DashboardUiTest::SetUp();
        await(refreshProducts(*db, *client, business()));
        productsWhen([](const QList<Product>& products) { return products.size() == 7; });
        followContainer(container.get());
    }

    // Both callbacks write into this fixture's lists. The push one finishes at once, as if the
    // page had been closed immediately, so whatever awaits the push carries on without further
    // help.
    HomeNavigation recorder() {
        return {[this](QString location) -> QCoro::Task<> {
                    pushed << location;
                    co_return;
                },
                [this](QString location) { went << location; }};
    }

    // The dashboard shown at `width`, once today's figures and the report have come.
    DashboardScreen* open(int width = 420, bool wait = true) {
        // The width is set before the screen is created, so its first layout is already the one
        // the test asked for.
        window->resize(width, 1400);
        screen = show(new DashboardScreen(*container, recorder()));
        if (wait)
            EXPECT_TRUE(until([&] {
                // Today's figures, the report and the actions are waited for together. The goal
                // percentage, the counters and the first steps are not covered here, so tests that
                // need them wait again. A test that makes a request hang must pass `wait` as
                // false, or this condition would run out of time.
                const DashboardView& view = screen->flow()->view();
                return view.today == DashboardView::Today::Data && view.hasReport && !view.actions.isEmpty();
            }));
        EXPECT_TRUE(until([&] { return screen->isVisible(); }));
        return screen;
    }
    DashboardBody* body() const {
        return screen->isWide() ? static_cast<DashboardBody*>(screen->wideBody()) : screen->narrowBody();
    }

    static void press(QWidget* target, Qt::Key key) { QTest::keyClick(target, key); }
};

TEST_F(DashboardScreenTest, FromSevenHundredSixtyPixelsItIsWide) {
    // 759 is the last narrow width and 760 the first wide one. Which layout is chosen does not
    // depend on the figures, so nothing is waited for.
    open(759, false);
    EXPECT_FALSE(screen->isWide());
    window->resize(760, 1400);
    ASSERT_TRUE(until([&] { return screen->isWide(); }));
    EXPECT_TRUE(screen->wideBody()->isVisible());
}

TEST_F(DashboardScreenTest, TheFirstFrameWaitsForNothing) {
    // Both faults are in place before the screen opens, because the requests start with it and
    // would otherwise be answered.
    backend.addFault("GET", "/rest/v1/sales", Fault::hanging());
    backend.addFault("POST", rpcPath(QStringLiteral("sales_report")), Fault::hanging());
    open(420, false);
    // Drawn before any answer came.
    DashboardNarrowBody* narrow = screen->narrowBody();
    // The skeleton and the hero card swap places: while today's figures are missing the first is
    // visible and the second hidden.
    EXPECT_TRUE(narrow->heroSkeleton()->isVisible());
    EXPECT_FALSE(narrow->hero()->isVisible());
    // Requests that merely take long do not count as being offline, so the status still reads as
    // online.
    EXPECT_EQ(narrow->statusText()->text(), QStringLiteral("En línea"));
    EXPECT_EQ(screen->narrowBody()->summary()->card(QStringLiteral("Esta semana"))->valueText()->text(),
              QStringLiteral("…"));
    // The wide layout is reached while the answers are still held back, so it has to show the same
    // placeholder rather than a zero that would read as a day without sales.
    window->resize(1000, 1400);
    ASSERT_TRUE(until([&] { return screen->isWide(); }));
    const QList<MetricCard*> metrics = screen->wideBody()->metrics();
    EXPECT_EQ(metrics[0]->value(), QStringLiteral("…"));
    EXPECT_EQ(metrics[1]->value(), QStringLiteral("…"));
    // The faults go first and the held connections second, so a request repeated after the release
    // is not caught again.
    backend.clearFaults();
    backend.releaseHangingConnections();
    ASSERT_TRUE(until([&] { return screen->flow()->view().today == DashboardView::Today::Data; }));
}

TEST_F(DashboardScreenTest, TodayTheGoalAndTheSummaryShowOnBothLayouts) {
    // Tuesdays of the last two weeks, and two sales today.
    recordSale(kRice, "2", QDateTime(QDate(2026, 12, 8), QTime(15, 0), Qt::UTC));
    // Each of the two past Tuesdays sold 2 of rice, so a normal Tuesday is worth twice the rice
    // price. That is the second argument given to dayGoalPercent below.
    recordSale(kRice, "2", QDateTime(QDate(2026, 12, 1), QTime(15, 0), Qt::UTC));
    recordSale(kRice, "3", clock.now().addSecs(-3600));
    recordSale(kCola, "1", clock.now().addSecs(-1800));
    // Prices come from the server's own rows, so the expected amounts follow the demo data instead
    // of repeating it.
    const Decimal rice = Money::parse(serverProduct(kRice)["price_cup"]);
    const Decimal cola = Money::parse(serverProduct(kCola)["price_cup"]);
    // Today is 3 of rice plus 1 cola. The rice alone is 150 % of the normal 2, which is why the
    // hero card says the day is already beaten.
    const Decimal total = rice * Decimal(3) + cola;
    open(420);
    // The goal needs the earlier Tuesdays as well as today's sales, and open() does not wait for
    // it.
    ASSERT_TRUE(until([&] { return screen->flow()->view().goalPercent.has_value(); }));
    const int percent = *dayGoalPercent(total, rice * Decimal(2));
    HeroCard* hero = screen->narrowBody()->hero();
    EXPECT_TRUE(hero->isVisible());
    EXPECT_EQ(hero->countNumber()->text(), QStringLiteral("2"));
    EXPECT_EQ(hero->countWord(), QStringLiteral("ventas"));
    EXPECT_EQ(hero->sentence(), QStringLiteral("Vendiste ") + Money::cup(total));
    ASSERT_NE(hero->ring(), nullptr);
    EXPECT_EQ(hero->ring()->percent(), percent);
    EXPECT_EQ(hero->goalLine(), QStringLiteral("¡Hoy ya superas lo que vendes un martes normal!"));

    // The same screen is widened, not opened again, so both layouts are checked against one set of
    // figures.
    window->resize(1000, 1400);
    ASSERT_TRUE(until([&] { return screen->isWide(); }));
    const QList<MetricCard*> metrics = screen->wideBody()->metrics();
    EXPECT_EQ(metrics[0]->value(), QStringLiteral("2"));
    EXPECT_EQ(metrics[1]->value(), Money::cup(total));
    EXPECT_EQ(metrics[2]->sub(), QString::number(percent) + QStringLiteral(" % de un día normal"));
    ASSERT_NE(screen->wideBody()->ring(), nullptr);
    EXPECT_EQ(screen->wideBody()->ring()->percent(), percent);
    // Sold today and on the eighth: no streak of two days in a row.
    EXPECT_EQ(metrics[3]->label(), QStringLiteral("Tasa del dólar"));
    // The month counts the sales of the 1st and the 8th and the two of today, which makes 4, while
    // the first metric counts today's 2.
    EXPECT_EQ(screen->wideBody()->summary()->card(QStringLiteral("Este mes"))->captionText()->text(),
              QStringLiteral("4 ventas"));
    EXPECT_TRUE(screen->wideBody()->summary()->profitRow()->isVisible());
}

TEST_F(DashboardScreenTest, TheRateCardAndTheRateFigureOpenTheRateScreen) {
    open(420);
    AccordionSection* summary = screen->narrowBody()->summarySection();
    // The rate card sits in the folded summary section. It must be unfolded and visible before a
    // click can land on it.
    summary->toggle();
    ASSERT_TRUE(until([&] { return screen->narrowBody()->rateCard()->isVisible(); }));
    EXPECT_EQ(screen->narrowBody()->rateCard()->title(), QStringLiteral("Sin tasa de cambio"));
    click(screen->narrowBody()->rateCard());
    ASSERT_TRUE(until([&] { return pushed == QStringList{QStringLiteral("/mas/tasa")}; }));

    window->resize(1000, 1400);
    ASSERT_TRUE(until([&] { return screen->isWide(); }));
    MetricCard* rate = screen->wideBody()->metrics()[3];
    // The wide layout's figure is opened from the keyboard: it takes the focus as Tab would give
    // it, and Enter has to do what the click did on the card.
    rate->setFocus(Qt::TabFocusReason);
    press(rate, Qt::Key_Return);
    // The list still holds the location from the narrow layout, so the second opening shows as a
    // growth to 2 and then as the last entry.
    ASSERT_TRUE(until([&] { return pushed.size() == 2; }));
    EXPECT_EQ(pushed.last(), QStringLiteral("/mas/tasa"));
}

TEST_F(DashboardScreenTest, F5SendsWhatWaitsAndReadsTheFiguresAgain) {
    open(1000);
    // With sales unable to reach the server, the sale stays in the outbox. The dashboard must
    // count it at once, so the badge reports one unsent sale and today's count is already 1.
    goOfflineForSales();
    sell(Cart().add(lineOf(kCola, "1")));
    ASSERT_TRUE(until([&] {
        const DashboardView& view = screen->flow()->view();
        return view.badge == QStringLiteral("1 sin enviar") && view.count == 1;
    }));
    EXPECT_TRUE(screen->wideBody()->badge()->isVisible());
    EXPECT_EQ(screen->wideBody()->badge()->text(), QStringLiteral("1 sin enviar"));
    EXPECT_EQ(screen->flow()->view().count, 1);

    backend.clearFaults();
    // The reads are counted just before F5, so any growth afterwards belongs to the refresh and
    // not to the opening of the screen.
    const int reads = int(readsOf("sales").size());
    const int orders = int(readsOf("catalog_orders").size());
    // Qt gives a widget the keyboard focus only while its window is active, so the window is
    // activated before the button asks for it.
    QApplication::setActiveWindow(window.get());
    screen->wideBody()->refreshButton()->setFocus();
    press(screen->wideBody()->refreshButton(), Qt::Key_F5);
    // Both halves matter: the flow is also idle before the refresh starts, and the missing badge
    // shows that the queued sale has gone out.
    ASSERT_TRUE(until([&] { return !screen->flow()->isRefreshing() && !screen->flow()->view().badge; }));
    EXPECT_EQ(outbox().first().status, OutboxStatus::Synced);
    ASSERT_TRUE(
        until([&] { return readsOf("sales").size() > reads && readsOf("catalog_orders").size() > orders; }));
    // The sale has moved from the outbox to the server's answer, and the count stays at 1: it must
    // not be added once from each source.
    EXPECT_EQ(screen->flow()->view().count, 1);
    EXPECT_FALSE(screen->wideBody()->badge()->isVisible());
}

TEST_F(DashboardScreenTest, PullingTheListPastItsTopRefreshes) {
    open(420);
    const int reads = int(readsOf("sales").size());
    QScrollArea* scroll = screen->narrowBody()->scroll();
    for (int notch = 0; notch < 3; ++notch) {
        // A delta of 120 is one wheel notch, positive for scrolling up. The list has just opened
        // at its top, so the three notches have nothing to scroll and can only pull past the edge.
        // The event goes straight to the viewport, where a scroll area receives its wheel.
        QWheelEvent wheel(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
    }
    // The idle flag alone would also hold before the refresh begins. The extra read proves that it
    // ran, the flag that it ended.
    ASSERT_TRUE(until([&] { return readsOf("sales").size() > reads && !screen->flow()->isRefreshing(); }));
}

TEST_F(DashboardScreenTest, AnExpenseWithoutAShiftGoesToTheProfitTabAndWithOneToTheCashOutSheet) {
    open(420);
    screen->run(HomeAction::AddExpense);
    ASSERT_TRUE(
        until([&] { return pushed == QStringList{QStringLiteral("/mas/mis-numeros?tab=ganancias")}; }));

    // The same action is run again once a shift with 300 in the till is open, so the shift is the
    // one thing that changes its destination.
    await(container->notifier(shiftProvider).start(Decimal(300), {}));
    screen->run(HomeAction::AddExpense);
    ASSERT_TRUE(until([&] { return dialogContent<MoveSheet>() != nullptr; }));
    EXPECT_EQ(dialogContent<MoveSheet>()->form().kind(), QStringLiteral("out"));
    // The sheet opens as a dialog over the screen, so the list of pushed locations keeps its
    // single entry from the first run.
    EXPECT_EQ(pushed.size(), 1);
    // The sheet is closed here so that it is not left open when the fixture takes the window down.
    dialogs().back()->pop();
}

TEST_F(DashboardScreenTest, ASellerWithoutAShiftIsSentToOpenOne) {
    // Sellers are allowed to withdraw, so what stops the expense below is the missing shift and
    // not the permission. The setting is written before the user becomes a seller and the screen
    // opens, so both start from it.
    for (Json& row : backend.table(QStringLiteral("businesses")))
        row["settings"] = Json{{"sellers_can_withdraw", true}};
    becomeSeller();
    open(420);
    ASSERT_TRUE(until([&] { return screen->flow()->view().actions.size() == 3; }));
    EXPECT_FALSE(screen->flow()->view().showsProfit);
    EXPECT_EQ(screen->narrowBody()->actionWidgets().size(), 3);
    // The administrator without a shift was led to the profit tab. A seller, whose view shows no
    // profit, is led to the shift page instead.
    screen->run(HomeAction::AddExpense);
    ASSERT_TRUE(until([&] { return pushed == QStringList{QStringLiteral("/mas/turno")}; }));
}

TEST_F(DashboardScreenTest, TilesAndTheBadgeLeadWhereTheWorkIsDone) {
    Json& products = backend.table(QStringLiteral("products"));
    products[kCola]["stock_quantity"] = 0;
    // SetUp already stored the old stock on this device, so changing the server's row is not
    // enough: the products must be fetched again before the screen counts them.
    await(refreshProducts(*db, *client, business()));
    enqueueSale(kRice, 1);
    open(420);
    ASSERT_TRUE(until([&] { return screen->narrowBody()->tiles()->views().size() == 2; }));
    const QList<AttentionTileView*> tiles = screen->narrowBody()->tiles()->views();
    // The demo shop's two pending catalogue orders, then the stock.
    EXPECT_EQ(tiles[0]->title(), QStringLiteral("2 pedidos por confirmar"));
    EXPECT_TRUE(tiles[1]->title().startsWith(QStringLiteral("1 se acabaron")));
    click(tiles[0]);
    click(tiles[1]);
    ASSERT_TRUE(until([&] { return !pushed.isEmpty() && !went.isEmpty(); }));
    // The two tiles navigate differently: the orders are pushed on top of the dashboard, while the
    // stock switches to the inventory. Mixing them up would put the location in the wrong list.
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/mas/pedidos")});
    EXPECT_EQ(went, QStringList{QStringLiteral("/inventario")});
    ASSERT_TRUE(screen->narrowBody()->statusRow()->isVisible());
    click(screen->narrowBody()->badge());
    EXPECT_EQ(pushed.last(), QStringLiteral("/mas/sincronizacion"));
}

TEST_F(DashboardScreenTest, TheStockWaitsForTodaysFiguresAtMostTwoSeconds) {
    Json& products = backend.table(QStringLiteral("products"));
    products[kCola]["stock_quantity"] = 0;
    await(refreshProducts(*db, *client, business()));
    // Only the sales read is held. The orders and the report still answer, which lets the waits
    // below tell a stock that is held back from a screen that has loaded nothing.
    backend.addFault("GET", "/rest/v1/sales", Fault::hanging());
    open(420, false);
    // The orders came; the stock is not counted while today's sales are on their way.
    ASSERT_TRUE(until([&] { return screen->flow()->view().counters.pendingOrders == 2; }));
    ASSERT_TRUE(until([&] { return screen->flow()->view().hasReport; }));
    EXPECT_EQ(screen->flow()->view().counters.outOfStock, 0);
    // The clock stops one millisecond short of the grace period and the providers are flushed, so
    // the zero that follows is a current value and not a stale one. The last millisecond then lets
    // the one product without stock be counted, although the sales are still missing.
    clock.advance(kProductsGrace - 1ms);
    container->flush();
    EXPECT_EQ(screen->flow()->view().counters.outOfStock, 0);
    clock.advance(1ms);
    ASSERT_TRUE(until([&] { return screen->flow()->view().counters.outOfStock == 1; }));
    // The held request is let go before the test ends, so the teardown does not meet a connection
    // that is still waiting.
    backend.clearFaults();
    backend.releaseHangingConnections();
}

TEST_F(DashboardScreenTest, TheKeyboardReachesEveryControlInTheOrderDrawnAndEachHasAName) {
    open(420);
    DashboardNarrowBody* narrow = screen->narrowBody();
    // The new shop's first steps come last, above the summary.
    ASSERT_TRUE(until([&] { return narrow->firstStepsCard() && narrow->firstStepsCard()->isVisible(); }));
    // Positions are compared below, so the layouts must have settled after the card appeared.
    settleLayouts();
    const QList<QWidget*> stops = focusStops(narrow);
    ASSERT_FALSE(stops.isEmpty());
    int lastY = -1;
    for (QWidget* stop : stops) {
        SCOPED_TRACE(stop->metaObject()->className());
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop);
        // A missing node ends the test here, since the next line reads through the pointer.
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());
        // Down the page: a stop never stands above the one before it, unless it shares its row.
        const int y = stop->mapTo(narrow, QPoint(0, 0)).y();
        // The bottom of a stop must reach at least the top of the one before. After a stop at 200,
        // one 40 high may start at 160, since 160 + 40 = 200, but not at 150. This tolerates
        // controls of different heights centred in one row.
        EXPECT_GE(y + stop->height(), lastY);
        lastY = y;
    }
    // "Por cobrar" is one of the stops, and Enter opens the receivables.
    QWidget* owed = nullptr;
    for (QWidget* stop : stops)
        if (auto* tile = qobject_cast<KeyTile*>(stop); tile && tile->label() == QStringLiteral("Por cobrar"))
            owed = tile;
    ASSERT_NE(owed, nullptr);
    owed->setFocus(Qt::TabFocusReason);
    press(owed, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return pushed == QStringList{QStringLiteral("/mas/por-cobrar")}; }));
}

TEST_F(DashboardScreenTest, ANewShopsAdministratorSeesTheFirstStepsUntilHidingThem) {
    // The month has no sales and today none either.
    open(420);
    ASSERT_TRUE(until([&] { return screen->narrowBody()->firstStepsCard() != nullptr; }));
    FirstStepsCard* card = screen->narrowBody()->firstStepsCard();
    ASSERT_TRUE(until([&] { return card->isVisible(); }));
    // The demo shop already has products, which completes both the setup step and the product
    // step. The first sale is what remains, and the button names it.
    EXPECT_EQ(card->counterText(), QStringLiteral("2 de 3"));
    ASSERT_NE(card->nextButton(), nullptr);
    EXPECT_EQ(card->nextButton()->spec().label, QStringLiteral("Siguiente: haz tu primera venta"));
    click(card->nextButton());
    EXPECT_EQ(went, QStringList{QStringLiteral("/venta")});
    click(card->hideButton());
    EXPECT_FALSE(card->isVisible());
}

TEST(HelpNote, EveryTapFlipsItAndItStartsFolded) {
    // With reduced motion the height jumps to its final value, so it can be measured right after
    // each tap.
    ScopedReduceMotion still{true};
    QWidget page;
    auto* note = new HelpNote(QStringLiteral("Ganancia = lo que vendiste menos lo que te costó."), &page);
    // The page has no layout, so the note is given its size by hand. Without it the click would
    // have no proper area to hit.
    note->resize(300, note->heightForWidth(300));
    page.show();
    EXPECT_FALSE(note->isOpen());
    EXPECT_EQ(note->accessibleName(), QStringLiteral("¿Qué significa?"));
    const int folded = note->heightForWidth(120);
    QTest::mouseClick(note, Qt::LeftButton);
    EXPECT_TRUE(note->isOpen());
    EXPECT_GT(note->heightForWidth(120), folded);
    // Open, the note is announced by its explanation; folded, by the question. A screen reader
    // therefore hears the text once it is unfolded.
    EXPECT_EQ(note->accessibleName(), note->text());
    note->setFocus();
    QTest::keyClick(note, Qt::Key_Space);
    EXPECT_FALSE(note->isOpen());
    EXPECT_EQ(note->heightForWidth(120), folded);
    EXPECT_FALSE(HelpNote(QStringLiteral("Otra")).isOpen());
}

TEST(HelpNote, ItsHeightChangesOverTwoHundredMilliseconds) {
    ScopedReduceMotion moving{false};
    HelpNote note(QStringLiteral("Fiado = lo que te deben tus clientes y aún no te han pagado."));
    const int folded = note.heightForWidth(100);
    note.toggle();
    EXPECT_EQ(note.animation()->duration(), HelpNote::kResizeMs);
    // The toggle has only started the animation, so the height is still the folded one. Setting
    // the animation to its end replaces any real waiting.
    EXPECT_EQ(note.heightForWidth(100), folded);
    note.animation()->setCurrentTime(HelpNote::kResizeMs);
    EXPECT_GT(note.heightForWidth(100), folded);
}

TEST(GoalRing, FillsToThePercentageWithARealFigureInItsCentre) {
    {
        // The block ends this setting before the next one turns motion on, so the two do not
        // overlap.
        ScopedReduceMotion still{true};
        GoalRing ring(150, 92);
        ring.show();
        // The arc stops at a full circle, 1.0, while the accessible name keeps the real 150 %.
        EXPECT_DOUBLE_EQ(ring.progress(), 1.0);
        EXPECT_EQ(ring.accessibleName(), QStringLiteral("Meta del día: 150 %"));
    }
    ScopedReduceMotion moving{false};
    bool tapped = false;
    // Given a callback the ring acts as a button, so its name says what tapping explains instead
    // of the percentage.
    GoalRing ring(40, 64, [&] { tapped = true; });
    ring.show();
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("Qué es la meta del día"));
    EXPECT_EQ(ring.animation()->duration(), GoalRing::kFillMs);
    // This curve overshoots its target on the way, so the progress is compared at the end of the
    // animation, where 40 % is exactly 0.4.
    EXPECT_EQ(ring.animation()->easingCurve().type(), QEasingCurve::OutBack);
    ring.animation()->setCurrentTime(GoalRing::kFillMs);
    EXPECT_DOUBLE_EQ(ring.progress(), 0.4);
    // A new percentage runs the animation again, and its end is the new value: 0.8 for 80.
    ring.setPercent(80);
    ring.animation()->setCurrentTime(GoalRing::kFillMs);
    EXPECT_DOUBLE_EQ(ring.progress(), 0.8);
    ring.setFocus();
    QTest::keyClick(&ring, Qt::Key_Space);
    EXPECT_TRUE(tapped);
}

TEST(GoalRing, PaintsOnlyTheTrackAtTheStartAndTheArcClockwiseFromTheTop) {
    QImage empty(92, 92, QImage::Format_ARGB32);
    empty.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&empty);
        // This fraction is 1.44 degrees of the circle. It must leave no arc at all, so the pixel
        // at the top keeps the colour of the track.
        paintGoalRing(painter, QSizeF(92, 92), 0.004, Qt::red, Qt::gray);
    }
    QImage quarter(92, 92, QImage::Format_ARGB32);
    quarter.fill(Qt::white);
    {
        QPainter painter(&quarter);
        paintGoalRing(painter, QSizeF(92, 92), 0.25, Qt::red, Qt::gray);
    }
    const auto red = [](const QImage& image, int x, int y) {
        // The colours are compared exactly, so the sampled points lie in the middle of the stroke,
        // away from its smoothed edges.
        return image.pixelColor(x, y) == QColor(Qt::red);
    };
    // The stroke runs along the circle 4 px inside the edge, 8 px wide: at the top, half-way to the right,
    // on the left.
    EXPECT_FALSE(red(empty, 46, 4));
    EXPECT_EQ(empty.pixelColor(46, 4), QColor(Qt::gray));
    EXPECT_TRUE(red(quarter, 46, 4));
    // The stroke's centre line has a radius of 42 around (46, 46). Half-way along the quarter, 42
    // × 0.707 is about 29.7, which gives roughly (75, 17).
    EXPECT_TRUE(red(quarter, 75, 17));
    // The mirrored point on the left would be red if the arc ran anticlockwise or were centred on
    // the top.
    EXPECT_FALSE(red(quarter, 17, 17));
    EXPECT_FALSE(red(quarter, 4, 46));
    EXPECT_EQ(quarter.pixelColor(4, 46), QColor(Qt::gray));
}

} // namespace
