/*
 * Drives the notice screen, the bell, the settings section and the real routes with mouse and key
 * events, then checks what the widgets show and what the database keeps. A test saves its notices
 * first, which replaces the container, and then builds its widget on the new one. After an action,
 * refreshUi passes provider changes to the widgets before they are checked, and settle waits for
 * writes before the database is read. The last fixture adds a test network client and the
 * application's router, and follows a tapped notice to its page.
 */
#include "notices_fixture.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/swipe_dismiss.h"
#include "features/features.h"
#include "features/notices/ui/notice_bell.h"
#include "features/notices/ui/notice_card.h"
#include "features/notices/ui/notice_settings_section.h"
#include "features/notices/ui/notices_screen.h"
#include "support/backend/demo_shop.h"
#include "support/test_client.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

// The id also serves as the dedupe key and ends the title, so notices with different ids stay
// distinct and can be told apart in the labels.
AppNotice notice(NoticeType type, const QString& id, qint64 at, bool read = false) {
    AppNotice made;
    made.id = id;
    made.type = type;
    made.title = QStringLiteral("Título ") + id;
    made.body = QStringLiteral("Cuerpo");
    made.atMicros = at;
    made.dedupeKey = id;
    made.read = read;
    return made;
}

// The screens over the centre, shown in a window.
class NoticesScreenTest : public NoticesTest {
protected:
    void TearDown() override {
        // The widget was built on a reference to the container, so it goes first. Objects passed
        // to deleteLater wait for an event loop, and sending the deferred deletes by hand destroys
        // them before the base drops the container.
        widget.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NoticesTest::TearDown();
    }
    // Saves the list under user u-1 and builds a new container, so the centre starts by reading
    // it. Call this before making a widget or setting a role: a widget would keep a reference to
    // the destroyed container, and the new one starts again as admin.
    void store(const QList<AppNotice>& notices) {
        await(db->setValue(QStringLiteral("avisos:items:u-1"), AppNotice::encodeList(notices)));
        container = makeContainer();
    }
    // Takes ownership and returns the same pointer for the test to use. The wait ends when the
    // centre has a value and the preferences have stopped loading. A centre that fails to load has
    // no value, so the wait fails the test.
    template <typename W> W* show(W* shown) {
        widget.reset(shown);
        widget->resize(420, 900);
        widget->show();
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            QCoreApplication::processEvents();
            return container->read(noticeCenterProvider).hasValue() &&
                   !container->read(noticePrefsProvider).isLoading();
        }));
        settleLayouts();
        return shown;
    }
    void refreshUi() {
        container->flush();
        settleLayouts();
    }

    // Motion is reduced for the whole test, so checks do not depend on how far an animation has
    // run.
    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> widget;
};

TEST_F(NoticesScreenTest, NothingShowsWhileTheListLoadsThenTheEmptyState) {
    // The screen has no owner until show takes it, and it is examined first because show waits for
    // the loading to end.
    auto* screen = new NoticesScreen(*container);
    EXPECT_EQ(screen->emptyState(), nullptr) << "still reading";
    EXPECT_TRUE(screen->cards().isEmpty());
    show(screen);
    ASSERT_NE(screen->emptyState(), nullptr);
    EXPECT_EQ(screen->emptyState()->message(),
              QStringLiteral(
                  "Todo en calma por aquí.\nCuando un producto se acabe, llegue un pedido o haya algo por "
                  "cobrar, te lo cuento en este lugar."));
    EXPECT_TRUE(screen->markAllButton()->isHidden());
}

TEST_F(NoticesScreenTest, DayGroupsAreHeadedOnceInOrderAndHiddenKindsStayOut) {
    now = localMicros(2026, 3, 5, 10, 0);
    // With the clock at 10:00 on 5 March, "a" is 59 seconds old and reads "ahora". "e" is 2 days
    // and 22 hours old but reads "hace 3 días", because calendar days are counted: 5 minus 2. In
    // the same way "d", 26 hours old, is "ayer".
    store({notice(NoticeType::StockOut, QStringLiteral("a"), now - 59'000'000),
           notice(NoticeType::StockLow, QStringLiteral("b"), localMicros(2026, 3, 5, 0, 30), true),
           notice(NoticeType::Sale, QStringLiteral("c"), localMicros(2026, 3, 4, 22, 0)),
           notice(NoticeType::Order, QStringLiteral("d"), localMicros(2026, 3, 4, 8, 0)),
           notice(NoticeType::Shift, QStringLiteral("e"), localMicros(2026, 3, 2, 12, 0), true)});
    // The role is set after store, since store builds a container with a role of its own.
    container->notifier(roleProvider).set(QStringLiteral("seller"));
    auto* screen = show(new NoticesScreen(*container));
    // Four visible notices give three headers: "a" and "b" share HOY, "d" stands under AYER and
    // "e" under ANTES.
    EXPECT_EQ(screen->headers(),
              (QStringList{QStringLiteral("HOY"), QStringLiteral("AYER"), QStringLiteral("ANTES")}));
    QStringList ids;
    for (NoticeCard* card : screen->cards())
        ids << card->noticeId();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"),
                                QStringLiteral("e")}))
        << "a seller does not see sales";
    const NoticeCard* first = screen->cards()[0];
    EXPECT_EQ(first->ageText(), QStringLiteral("ahora"));
    EXPECT_NE(first->unreadDot(), nullptr);
    EXPECT_EQ(first->unreadDot()->objectName(), QStringLiteral("aviso-no-leido"));
    EXPECT_EQ(screen->cards()[1]->unreadDot(), nullptr);
    EXPECT_EQ(first->accessibleNodeLabel(), QStringLiteral("Título a. Cuerpo. ahora. Sin leer"));
    EXPECT_EQ(screen->cards()[2]->ageText(), QStringLiteral("ayer"));
    EXPECT_EQ(screen->cards()[3]->ageText(), QStringLiteral("hace 3 días"));
}

TEST_F(NoticesScreenTest, ASwipeOrDeleteRemovesANoticeAndMarkAllReadsThemAll) {
    store({notice(NoticeType::StockOut, QStringLiteral("a"), now - 1000),
           notice(NoticeType::Order, QStringLiteral("b"), now - 2000),
           notice(NoticeType::Update, QStringLiteral("c"), now - 3000)});
    auto* screen = show(new NoticesScreen(*container));
    ASSERT_EQ(screen->cards().size(), 3);
    EXPECT_FALSE(screen->markAllButton()->isHidden());

    // A drag right to left past the middle of the row.
    SwipeDismiss* row = screen->rows()[0];
    QWidget* card = row->child();
    const QPoint start(card->width() - 20, card->height() / 2);
    QTest::mousePress(card, Qt::LeftButton, {}, start);
    // The press starts 20 pixels from the right edge and moves left in steps of 30. On a card 400
    // wide, x goes 380, 350 and so on to 50, and the release lands at 20, well past the middle.
    for (int x = start.x(); x > 20; x -= 30) {
        // A move changes no button but has the left one held, hence NoButton followed by
        // LeftButton. Without the held button the row would have no sign of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, start.y()), card->mapToGlobal(QPointF(x, start.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &move);
    }
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, start.y()));
    refreshUi();
    ASSERT_EQ(screen->cards().size(), 2);
    EXPECT_EQ(screen->cards()[0]->noticeId(), QStringLiteral("b"));
    EXPECT_EQ(shown().size(), 2);
    // Opening a notice marks it as read, so unread notices show that the release did not also
    // count as a tap.
    for (const AppNotice& left : shown())
        EXPECT_FALSE(left.read) << "the drag was not a tap";

    // By keyboard: the card with the keys goes with Delete, and the keys stay in the list.
    screen->cards()[0]->setFocus();
    // The key goes to whichever widget has the focus, so the step also checks that the card
    // accepted it. After the deletion the remaining card must hold the focus, or a keyboard user
    // would lose their place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    refreshUi();
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_TRUE(screen->cards()[0]->hasFocus());

    screen->markAllButton()->click();
    refreshUi();
    EXPECT_TRUE(screen->markAllButton()->isHidden());
    EXPECT_EQ(screen->cards()[0]->unreadDot(), nullptr);
    // The screen changes before the write is sure to have landed, so the database is read after
    // settling.
    settle();
    EXPECT_TRUE(NoticesTest::stored().first().read);
}

TEST_F(NoticesScreenTest, TheBellCountsUpTo99AndShakesOnlyWhenTheCountGrows) {
    auto* bell = show(new NoticeBell(*container));
    EXPECT_EQ(bell->badge(), nullptr);
    EXPECT_EQ(bell->accessibleDescription(), QString());
    EXPECT_EQ(bell->accessibleName(), QStringLiteral("Notificaciones"));
    {
        // Lifts the fixture's reduced motion for this block alone; the rise in the count after it
        // is checked with motion reduced again.
        ScopedReduceMotion moving(false);
        raise(NoticeType::StockOut, QStringLiteral("p1"));
        refreshUi();
        ASSERT_NE(bell->badge(), nullptr);
        EXPECT_EQ(bell->badge()->text(), QStringLiteral("1"));
        ASSERT_NE(bell->shake(), nullptr) << "the count grew";
        EXPECT_EQ(bell->shake()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(bell->badge()->pop()->state(), QAbstractAnimation::Running);
        // Stopped by hand, so that a running state after markAllRead could come only from a new
        // shake.
        bell->shake()->stop();
        await(center().markAllRead().task());
        refreshUi();
        EXPECT_EQ(bell->badge(), nullptr);
        EXPECT_EQ(bell->shake()->state(), QAbstractAnimation::Stopped) << "a smaller count does not shake";
    }
    // The count grows from 0 to 1 again, so the reduced motion is what keeps the bell still and
    // the badge at full scale.
    raise(NoticeType::StockOut, QStringLiteral("p2"));
    refreshUi();
    EXPECT_EQ(bell->shake()->state(), QAbstractAnimation::Stopped) << "reduced motion";
    EXPECT_EQ(bell->badge()->pop()->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(bell->badge()->scale(), 1.0);
    EXPECT_EQ(bell->accessibleDescription(), QStringLiteral("1 sin leer"));

    EXPECT_EQ(NoticeBadge::textFor(99), QStringLiteral("99"));
    EXPECT_EQ(NoticeBadge::textFor(100), QStringLiteral("99+"));
    EXPECT_DOUBLE_EQ(NoticeBell::shakeAngleAt(0), 0);
    EXPECT_DOUBLE_EQ(NoticeBell::shakeAngleAt(1), 0);
    // An eighth of the way through, the expected angle is 0.32 × (1 − 0.125) = 0.28. The shake
    // starts and ends at 0, so the bell comes to rest upright.
    EXPECT_NEAR(NoticeBell::shakeAngleAt(0.125), 0.32 * 0.875, 1e-12);
}

TEST_F(NoticesScreenTest, TheSettingsListTheUsersKindsAndTheQuietHours) {
    auto* section = show(new NoticeSettingsSection(*container));
    // An administrator gets 12 switches and a seller 6; the section rebuilds its list when the
    // role changes under it.
    ASSERT_EQ(section->kindSwitches().size(), 12);
    container->notifier(roleProvider).set(QStringLiteral("seller"));
    refreshUi();
    refreshUi();
    ASSERT_EQ(section->kindSwitches().size(), 6);
    EXPECT_TRUE(section->switchOf(NoticeType::Order)->isChecked()) << "rings by default";
    EXPECT_FALSE(section->switchOf(NoticeType::Receivable)->isChecked());
    section->switchOf(NoticeType::Order)->click();
    refreshUi();
    EXPECT_FALSE(prefs().current().isOn(NoticeType::Order));

    EXPECT_TRUE(section->fromRow()->isHidden());
    section->quietSwitch()->click();
    refreshUi();
    EXPECT_FALSE(section->fromRow()->isHidden());
    EXPECT_EQ(section->fromText(), QStringLiteral("22:00"));
    EXPECT_EQ(section->toText(), QStringLiteral("07:00"));

    // "Hasta": the picker opens at 07:00 and the time chosen is saved.
    QTest::keyClick(section->toRow(), Qt::Key_Space);
    SoftDialog* picker = nullptr;
    // The dialog is looked for among the shown widget's descendants, and the wait allows for it
    // opening after the key event returns.
    ASSERT_TRUE(runUntil([&] { return (picker = widget->findChild<SoftDialog*>()) != nullptr; }));
    auto* hour = picker->findChild<QComboBox*>(QStringLiteral("hour"));
    ASSERT_NE(hour, nullptr);
    EXPECT_EQ(hour->currentData().toInt(), 7);
    // findData looks the hour up by its value, so the test does not rely on the position of 6 in
    // the list.
    hour->setCurrentIndex(hour->findData(6));
    picker->findChild<QPushButton*>(QStringLiteral("accept"))->click();
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return section->toText() == QStringLiteral("06:00");
    }));
    settle();
    // Times are kept as minutes after midnight: 22 × 60 = 1320 and 6 × 60 = 360. Comparing the
    // whole record also shows that changing the end left the start and the switched-off order kind
    // as they were.
    EXPECT_EQ(NoticePrefs::fromJson(await(db->getValue(QStringLiteral("avisos:prefs:u-1")))),
              NoticePrefs{}.withEnabled(NoticeType::Order, false).copyWith(true, 1320, 360));
}

// Tapping a notice, over the application's own routes.
class NoticeRoutesTest : public NoticesScreenTest {
protected:
    // The base calls this from SetUp, when `net` is already constructed, so the client pointer is
    // ready to use.
    std::vector<Override> extraOverrides() override {
        return {backendProvider.overrideWithValue(net.client.get())};
    }
    void SetUp() override {
        registerFeatures();
        NoticesScreenTest::SetUp();
    }
    void TearDown() override {
        // Requests in flight are settled together with the database while the container still
        // exists; the base's own settling does not include the network.
        test::settle(*db, {.network = net.client.get(), .container = container.get()});
        NoticesScreenTest::TearDown();
    }
    // Belongs to the current container, so fetch it after store; a reference taken earlier would
    // point into the container that store destroyed.
    Router& router() { return *container->read(routerProvider); }

    TestClient net;
};

TEST_F(NoticeRoutesTest, AStockNoticeGoesToItsTabAndAHubPageOpensAboveTheNotices) {
    store({notice(NoticeType::StockOut, QStringLiteral("out"), now - 1000),
           notice(NoticeType::Sale, QStringLiteral("sale"), now - 2000)});
    router().resize(420, 900);
    router().show();
    router().go(QStringLiteral("/mas/avisos"));
    // The screen can be current before its list is loaded, so the wait also asks for both cards.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        auto* screen = qobject_cast<NoticesScreen*>(router().currentScreen());
        return screen && screen->cards().size() == 2;
    }));
    auto* screen = qobject_cast<NoticesScreen*>(router().currentScreen());
    QTest::keyClick(screen->cards()[1], Qt::Key_Space);
    ASSERT_TRUE(runUntil([&] { return router().currentLocation() == QStringLiteral("/mas/historial"); }));
    EXPECT_TRUE(router().canPop()) << "back returns to the notices";
    router().pop();
    ASSERT_TRUE(runUntil([&] { return router().currentLocation() == QStringLiteral("/mas/avisos"); }));

    // Looked up again after coming back, so the test works whether the router kept the screen or
    // built another.
    screen = qobject_cast<NoticesScreen*>(router().currentScreen());
    ASSERT_NE(screen, nullptr);
    QTest::keyClick(screen->cards()[0], Qt::Key_Return);
    // The stock notice leads to the inventory tab with its filter in the query, whereas the sale
    // opened a page that could be popped.
    ASSERT_TRUE(runUntil([&] { return router().currentLocation() == QStringLiteral("/inventario?f=out"); }));
    EXPECT_EQ(router().currentBranch(), 3);
    // Each notice was opened once, one with Space and one with Return, so both must now be read.
    for (const AppNotice& notice : shown())
        EXPECT_TRUE(notice.read) << sstr(notice.id);
}

} // namespace
