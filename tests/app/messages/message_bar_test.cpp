/*
 * Drives message bars on a real window under a fake clock, so that how long they stay is checked
 * to the millisecond without waiting. Messages are posted through showMessage, and the bar on show
 * is looked up again through the window's manager after time has moved or the mouse has acted.
 * Bars take turns: one is on show while the others wait in a queue, and closing it by time, button
 * or swipe lets the next one in. A test therefore has to get rid of one bar before it can see the
 * next.
 */
#include "app/messages/message_bar.h"

#include "core/time/clock.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// The members depend on their order: the clock must exist before it is installed, and the window,
// declared last, is destroyed first, while the fake clock is still in force.
class MessageBarTest : public ::testing::Test {
protected:
    // The window is shown because the tests look at visibility and at the geometry of the bar
    // inside it.
    MessageBarTest() : m_scoped(m_clock) {
        m_window.resize(480, 640);
        m_window.show();
    }

    // Asks again on each call, because the bar on show changes as time passes. Null means either
    // that there is no manager or that no bar is on show.
    MessageBar* current() {
        auto* manager = MessageBarManager::forContext(&m_window);
        return manager ? manager->current() : nullptr;
    }

    FakeClock m_clock;
    ScopedClock m_scoped;
    QWidget m_window;
};

// A text length in characters and the whole seconds its bar is expected to stay.
struct DurationCase {
    int length;
    int seconds;
};

} // namespace

TEST_F(MessageBarTest, APlainBarStaysFourSecondsPlusOnePerFortyCharactersAtMostTen) {
    // The lengths lie on both sides of the steps: 39 characters give 4 + 0 seconds, 40 give 4 + 1,
    // 80 give 4 + 2. At 279 the sum is 4 + 6 = 10, the limit, which also holds for 1000, where the
    // sum would be 29.
    const DurationCase cases[] = {{0, 4}, {39, 4}, {40, 5}, {79, 5}, {80, 6}, {279, 10}, {1000, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The round before ended with no bar on show, so this one shows at once and its time
        // starts here.
        showMessage(&m_window, QString(c.length, QLatin1Char('a')));
        ASSERT_NE(current(), nullptr);
        EXPECT_EQ(current()->closeButton(), nullptr);
        // One millisecond short of the end, the bar must still be there: for 40 characters that is
        // 4999, and the next step reaches 5000.
        m_clock.advance(Millis(c.seconds * 1000 - 1));
        EXPECT_NE(current(), nullptr);
        m_clock.advance(Millis(1));
        EXPECT_EQ(current(), nullptr);
    }
}

TEST_F(MessageBarTest, AnErrorBarStaysUntilItsCloseActionIsPressed) {
    showMessage(&m_window, QStringLiteral("No se pudo."), true);
    // The guarded pointer turns null when the bar is deleted, which tells a deleted bar from one
    // that is merely hidden.
    QPointer<MessageBar> bar = current();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->closeButton(), nullptr);
    EXPECT_EQ(bar->closeButton()->text(), QStringLiteral("Cerrar"));
    // Far beyond the ten seconds a plain bar can last, so no timer is closing this one.
    m_clock.advance(Millis(60'000));
    EXPECT_EQ(current(), bar.data());
    EXPECT_TRUE(bar->isVisible());
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(current(), nullptr);
    // The bar is deleted later, not inside its own button's click. No event loop runs here, so the
    // pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

TEST_F(MessageBarTest, BarsQueueAndEachFollowsTheOneBeforeIt) {
    showMessage(&m_window, QStringLiteral("Guardado"));
    showMessage(&m_window, QStringLiteral("No hay conexión"), true);
    showMessage(&m_window, QStringLiteral("Tercero"));
    auto* manager = MessageBarManager::forContext(&m_window);
    EXPECT_EQ(current()->text(), QStringLiteral("Guardado"));
    // The count leaves out the bar on show: three were posted, one shows and two wait.
    EXPECT_EQ(manager->queued(), 2);
    // Waiting messages have no widget in the window yet.
    EXPECT_EQ(m_window.findChildren<MessageBar*>().size(), 1);

    // "Guardado" has 8 characters, so it stays the basic four seconds.
    m_clock.advance(Millis(4000));
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->text(), QStringLiteral("No hay conexión"));
    m_clock.advance(Millis(30'000));
    EXPECT_EQ(current()->text(), QStringLiteral("No hay conexión"));
    // The error holds up the queue for as long as it stays; closing it is what brings in the third
    // message.
    QTest::mouseClick(current()->closeButton(), Qt::LeftButton);

    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->text(), QStringLiteral("Tercero"));
    // The third bar's time starts when it shows, not when it was asked for.
    m_clock.advance(Millis(3999));
    EXPECT_NE(current(), nullptr);
    m_clock.advance(Millis(1));
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(manager->queued(), 0);
}

TEST_F(MessageBarTest, SwipingABarAsideClosesItAndAShortDragDoesNot) {
    showMessage(&m_window, QStringLiteral("Sin conexión"), true);
    MessageBar* bar = current();
    // Pressing at the middle of the bar leaves the sideways distance of the release as the one
    // thing that differs between the two drags.
    const QPoint start(bar->width() / 2, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(20, 0));
    EXPECT_EQ(current(), bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // A release at exactly the swipe distance already counts, so the limit belongs to the swipe.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(MessageBar::kSwipeDistance, 0));
    EXPECT_EQ(current(), nullptr);
}

TEST_F(MessageBarTest, TheBarSitsAtTheBottomOfThePageAndShowsItsTextPlain) {
    // The message is asked for from a child widget, yet the bar must belong to the window around
    // it.
    auto* inner = new QWidget(&m_window);
    showMessage(inner, QStringLiteral("<b>Hola</b>"));
    MessageBar* bar = current();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &m_window);
    // QRect::bottom() is top + height - 1, hence the extra 1 besides the margin.
    EXPECT_EQ(bar->geometry().bottom(), m_window.height() - MessageBar::kMargin - 1);
    EXPECT_EQ(bar->geometry().center().x(), m_window.rect().center().x());
    auto* label = bar->findChild<QLabel*>();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The tags stay in the text as typed instead of turning it bold.
    EXPECT_EQ(label->text(), QStringLiteral("<b>Hola</b>"));

    // The bar on show follows a resize. In this narrow window it takes the full width less one
    // margin on either side.
    m_window.resize(360, 500);
    EXPECT_EQ(bar->geometry().bottom(), 500 - MessageBar::kMargin - 1);
    EXPECT_EQ(bar->width(), 360 - 2 * MessageBar::kMargin);
}

TEST_F(MessageBarTest, WithoutAContextNothingIsShown) {
    showMessage(nullptr, QStringLiteral("Nada"));
    EXPECT_EQ(MessageBarManager::forContext(nullptr), nullptr);
    // No timer was left behind either, so nothing is waiting to happen for the message that had
    // nowhere to go.
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(MessageBarTest, ABarWithAnActionWaitsForItAndRunsItOnceClosed) {
    int ran = 0;
    // The four seconds do not count here: without the timed flag, a bar with an action stays until
    // something closes it.
    showMessage(&m_window, QStringLiteral("No pude conectar."), std::chrono::seconds(4),
                MessageAction{QStringLiteral("Usar sistema"), [&] {
                                  // Checked from inside the action: the bar is already gone when
                                  // it runs, so the action finds no bar of its own in the way.
                                  EXPECT_EQ(current(), nullptr);
                                  ++ran;
                              }});
    MessageBar* bar = current();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->closeButton(), nullptr);
    ASSERT_NE(bar->actionButton(), nullptr);
    EXPECT_EQ(bar->actionButton()->text(), QStringLiteral("Usar sistema"));
    m_clock.advance(Millis(60'000));
    EXPECT_EQ(current(), bar);
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(MessageBarTest, ATimedActionLastsOnlyTheBarsDuration) {
    int ran = 0;
    // The final true makes the action timed, so the bar leaves after its five seconds, and leaving
    // by time must not run the action.
    showMessage(&m_window, QStringLiteral("Cobrado: 500 CUP"), std::chrono::seconds(5),
                MessageAction{QStringLiteral("DESHACER"), [&] { ++ran; }, true});
    MessageBar* bar = current();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->actionButton(), nullptr);
    m_clock.advance(Millis(4999));
    EXPECT_EQ(current(), bar);
    m_clock.advance(Millis(1));
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(ran, 0);
}

TEST_F(MessageBarTest, ABarOfAGivenDurationKeepsItWhateverItsLength) {
    // By the length rule 200 characters would stay 4 + 5 = 9 seconds; the duration given takes its
    // place.
    showMessage(&m_window, QString(200, QLatin1Char('a')), std::chrono::seconds(4), std::nullopt);
    ASSERT_NE(current(), nullptr);
    m_clock.advance(Millis(3999));
    EXPECT_NE(current(), nullptr);
    m_clock.advance(Millis(1));
    EXPECT_EQ(current(), nullptr);
}

TEST_F(MessageBarTest, SwipingAsideABarWithAnActionDoesNotRunIt) {
    int ran = 0;
    showMessage(&m_window, QStringLiteral("Falló"), std::chrono::seconds(4),
                MessageAction{QStringLiteral("Usar sistema"), [&] { ++ran; }});
    MessageBar* bar = current();
    const QPoint start(bar->width() / 2, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    // The same swipe that closes an error bar closes this one, but it counts as dismissing the
    // message, not as choosing its action.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(MessageBar::kSwipeDistance, 0));
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(ran, 0);
}

TEST_F(MessageBarTest, ClearingTakesAwayTheBarOnScreenAndThoseWaiting) {
    showMessage(&m_window, QStringLiteral("Escribe el nombre de tu negocio."));
    showMessage(&m_window, QStringLiteral("Otra cosa"), true);
    ASSERT_NE(current(), nullptr);
    clearMessages(&m_window);
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(MessageBarManager::forContext(&m_window)->queued(), 0);
    // A new message shows at once, which proves that the manager still works after clearing and
    // that the waiting error did not take its place.
    showMessage(&m_window, QStringLiteral("Nueva"));
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->text(), QStringLiteral("Nueva"));
}
