/*
 * Follows a notice from being raised to the list in memory, the stored copy of that list and the
 * ring on the platform. Tests move the clock by setting `now`, raise notices, and compare shown(),
 * the list in memory, with stored(), what the database holds for a user. They settle before
 * checking storage or rings, because both can trail the call. Some replace the container over the
 * same database to see what a fresh start reads back.
 */
#include "notices_fixture.h"

#include "core/database/executor.h"
#include "core/notifications/notification_id.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// Makes every write of the key-value table for which the SQL condition `when` holds fail, as a full disk
// would.
void failWritesWhen(AppDatabase& db, const QString& when) {
    // A BEFORE trigger that raises ABORT cancels the statement. Both events are covered because
    // storing a value may insert a row or update one. The trigger names are fixed, so this can be
    // called once per database. Both arguments are filled in by one arg() call, which keeps the
    // percent signs of a LIKE condition from being taken as placeholders.
    await(db.run<void>([when](Executor& ex) {
        for (const char* event : {"INSERT", "UPDATE"})
            ex.execute(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %1 ON key_values WHEN %2 BEGIN SELECT "
                                      "RAISE(ABORT, 'disk full'); END")
                           .arg(QLatin1String(event), when),
                       {}, {});
    }));
}

// The condition 1 is true for any row, so nothing can be written to the table from here on.
void failEveryWrite(AppDatabase& db) {
    failWritesWhen(db, QStringLiteral("1"));
}

TEST_F(NoticesTest, OneNoticePerKindObjectAndDayUntilItIsGone) {
    EXPECT_TRUE(raise(NoticeType::StockLow));
    EXPECT_FALSE(raise(NoticeType::StockLow)) << "the same product the same day";
    EXPECT_TRUE(raise(NoticeType::StockLow, QStringLiteral("p2")));
    settle();
    EXPECT_EQ(platform->shown.size(), 2u) << "the refused one does not ring";

    // The day is part of the key, so moving the clock past midnight gives the same product a new
    // key.
    now = localMicros(2026, 3, 6, 9, 0);
    EXPECT_TRUE(raise(NoticeType::StockLow)) << "the next day it comes again";
    // The list is newest first, so the last entry is the notice for p1 from the first day, the one
    // whose key is to be freed.
    const QString first = shown().last().id;
    await(center().dismiss(first).task());
    // The clock goes back to the first day so that the key is stockLow:p1:2026-03-05 once more.
    now = localMicros(2026, 3, 5, 18, 0);
    EXPECT_TRUE(raise(NoticeType::StockLow)) << "once dismissed its key no longer blocks";

    const QList<AppNotice> list = shown();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].dedupeKey, QStringLiteral("stockLow:p1:2026-03-06"));
    EXPECT_EQ(list[1].dedupeKey, QStringLiteral("stockLow:p1:2026-03-05"));
    // The id starts with the time in microseconds and the kind; the rest is left open here.
    EXPECT_TRUE(
        list[0].id.startsWith(QString::number(localMicros(2026, 3, 6, 9, 0)) + QStringLiteral("-stockLow-")));
    settle();
    EXPECT_EQ(stored(), list);
}

TEST_F(NoticesTest, AnExplicitKeyBlocksAcrossDays) {
    // A key given by the caller is used as it stands, with no day added, so a later date does not
    // free it. Only another key gets through.
    EXPECT_TRUE(raise(NoticeType::Update, {}, QStringLiteral("update:20261209")));
    now = localMicros(2026, 3, 20);
    EXPECT_FALSE(raise(NoticeType::Update, {}, QStringLiteral("update:20261209")));
    EXPECT_TRUE(raise(NoticeType::Update, {}, QStringLiteral("update:20261210")));
}

// The trigger tells the lists apart by their JSON: two objects have "},{" between them and a
// single one does not. So the first write fails and the one queued behind it passes.
TEST_F(NoticesTest, AFailedWriteDoesNotDropTheWritesQueuedBehindIt) {
    // The list of one notice cannot be stored; the list of two can.
    failWritesWhen(*db, QStringLiteral("NEW.key LIKE 'avisos:items:%' AND NEW.value NOT LIKE '%},{%'"));
    auto failing = SharedFuture<bool>::start(center().emitNotice(NoticeType::Order, QStringLiteral("Primero"),
                                                                 QStringLiteral("x"), true, std::nullopt,
                                                                 QStringLiteral("o1")));
    // Queued at once, behind the write that is going to fail.
    auto second = SharedFuture<bool>::start(center().emitNotice(NoticeType::Order, QStringLiteral("Segundo"),
                                                                QStringLiteral("y"), true, std::nullopt,
                                                                QStringLiteral("o2")));
    // Neither call was awaited when it started, so both writes were pending together; awaiting the
    // first would have hidden the queue.
    ASSERT_TRUE(runUntil([&] { return failing.isReady() && second.isReady(); }));
    EXPECT_TRUE(failing.hasError()) << "the caller of the failed write hears of it";
    ASSERT_FALSE(second.hasError());
    EXPECT_TRUE(second.result());
    const QList<AppNotice> kept = stored();
    // The first notice is stored after all, because the second write carries the whole list and
    // the failed write did not take it out of memory.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].title, QStringLiteral("Segundo"));
    EXPECT_EQ(shown(), kept) << "what is stored is the last list shown";
}

TEST_F(NoticesTest, MarkingWritesOnlyWhenSomethingChanges) {
    raise(NoticeType::StockOut, QStringLiteral("a"));
    raise(NoticeType::Rate, QStringLiteral("b"));
    settle();
    const QString id = shown().first().id;
    await(center().markRead(id).task());
    EXPECT_TRUE(stored().first().read);

    // From here a call that writes throws, which makes a missing write visible as a call that
    // succeeds.
    failEveryWrite(*db);
    // A write now would fail: these complete without one.
    EXPECT_NO_THROW(await(center().markRead(id).task())) << "already read";
    EXPECT_NO_THROW(await(center().markRead(QStringLiteral("nobody")).task())) << "not in the list";
    // The notices are marked in memory before the write fails, which is why the same call on the
    // next line finds nothing to change.
    EXPECT_THROW(await(center().markAllRead().task()), std::exception) << "one still unread: a write";
    EXPECT_NO_THROW(await(center().markAllRead().task())) << "all read now, even if not stored";
}

TEST_F(NoticesTest, ASellerSeesOnlyTheirKindsWhileMarkAllReadCoversTheHiddenOnes) {
    raise(NoticeType::Sale, QStringLiteral("s1"));
    raise(NoticeType::StockOut, QStringLiteral("p1"));
    raise(NoticeType::Summary, {});
    container->notifier(roleProvider).set(QStringLiteral("seller"));
    container->flush();
    // The visible list follows the role through other providers, so the container is flushed until
    // the change has arrived.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(visibleNoticesProvider).size() == 1;
    }));
    EXPECT_EQ(container->read(visibleNoticesProvider).first().type, NoticeType::StockOut);
    EXPECT_EQ(container->read(unreadNoticesProvider), 1);
    await(center().markAllRead().task());
    // The stored list has the three notices, and the two the seller cannot see must be marked as
    // well.
    for (const AppNotice& notice : stored())
        EXPECT_TRUE(notice.read) << sstr(noticeTypeName(notice.type));
    EXPECT_EQ(container->read(unreadNoticesProvider), 0);
}

TEST_F(NoticesTest, EachUserHasTheirOwnListAndNobodyStoresNothing) {
    raise(NoticeType::StockOut);
    settle();
    container->notifier(signedInProvider).set(QStringLiteral("u-2"));
    container->flush();
    // Another user means another list, which has to be loaded before it can be judged empty.
    ASSERT_TRUE(runUntil([&] { return container->read(noticeCenterProvider).hasValue(); }));
    EXPECT_TRUE(shown().isEmpty());
    raise(NoticeType::StockLow);
    settle();
    EXPECT_EQ(stored(QStringLiteral("u-2")).size(), 1);
    EXPECT_EQ(stored(QStringLiteral("u-1")).size(), 1);

    // With nobody signed in there is no user whose list could be written, so a notice lives in
    // memory only.
    container->notifier(signedInProvider).set(std::nullopt);
    container->flush();
    EXPECT_TRUE(raise(NoticeType::Order)) << "the state changes";
    EXPECT_EQ(shown().size(), 1);
    settle();
    EXPECT_EQ(stored(QStringLiteral("u-2")).size(), 1) << "but nothing is stored";

    container->notifier(signedInProvider).set(QStringLiteral("u-1"));
    container->flush();
    ASSERT_TRUE(runUntil([&] { return container->read(noticeCenterProvider).hasValue(); }));
    EXPECT_EQ(shown().size(), 1) << "the first user's list is back";
}

TEST_F(NoticesTest, AnEmitBeforeTheListIsReadWaitsForItAndKeepsTheStoredOnes) {
    AppNotice old;
    old.id = QStringLiteral("old");
    old.title = QStringLiteral("Antes");
    old.atMicros = now - 1000;
    old.dedupeKey = QStringLiteral("stockOut:p9:2026-03-05");
    // Stored before the new container exists, so the centre has to load this notice instead of
    // already holding it.
    await(db->setValue(QStringLiteral("avisos:items:u-1"), AppNotice::encodeList({old})));
    container = makeContainer();
    // This first read starts the loading, so the notice below is raised while the stored list is
    // still on its way.
    EXPECT_TRUE(container->read(noticeCenterProvider).isLoading());
    EXPECT_TRUE(raise(NoticeType::StockLow));
    EXPECT_EQ(shown().size(), 2);
    // The loaded notice has this key for the same day, so it blocks just as one raised in this run
    // would.
    EXPECT_FALSE(raise(NoticeType::StockOut, QStringLiteral("p9")));
}

TEST_F(NoticesTest, ANoticeRingsByThePreferencesWithAnIdFromItsKey) {
    await(prefs().setEnabled(NoticeType::Order, false));
    raise(NoticeType::Order);
    raise(NoticeType::StockOut);
    settle();
    // Both notices are in the list, but orders are switched off and only the other one rings.
    ASSERT_EQ(platform->shown.size(), 1u);
    EXPECT_EQ(platform->shown[0].id, notificationIdFor(QStringLiteral("stockOut:p1:2026-03-05")));
    EXPECT_EQ(platform->shown[0].payload, QStringLiteral("/inventario?f=out"));

    await(prefs().setQuiet(true));
    // 23:30 lies inside the default quiet window, which runs from 22:00 to 07:00.
    now = localMicros(2026, 3, 5, 23, 30);
    EXPECT_TRUE(raise(NoticeType::StockLow));
    settle();
    EXPECT_EQ(platform->shown.size(), 1u) << "kept in the list, silent at night";
    EXPECT_EQ(shown().size(), 3);

    raise(NoticeType::Sale, QStringLiteral("s"), std::nullopt, false);
    settle();
    EXPECT_EQ(platform->shown.size(), 1u);
    // Only the switch that was changed is written under "en". The window is stored as minutes of
    // the day: 22 * 60 = 1320 and 7 * 60 = 420.
    EXPECT_EQ(await(db->getValue(QStringLiteral("avisos:prefs:u-1"))),
              QStringLiteral(R"({"en":{"order":false},"q":true,"f":1320,"t":420})"));
}

TEST_F(NoticesTest, PreferencesChangedWhileTheyLoadAreNotUndoneByTheLoad) {
    await(db->setValue(QStringLiteral("avisos:prefs:u-1"), QStringLiteral(R"({"q":true,"f":60})")));
    container = makeContainer();
    // Called before the stored preferences have been read, and the new value must be visible at
    // once, not after the save.
    auto saving = prefs().setRange(std::nullopt, 120);
    EXPECT_EQ(prefs().current().toMin, 120);
    await(std::move(saving));
    settle();
    EXPECT_EQ(prefs().current().toMin, 120);
    // A new container reads from the database, so this checks what was saved and not what was in
    // memory.
    container = makeContainer();
    ASSERT_TRUE(runUntil([&] { return !container->read(noticePrefsProvider).isLoading(); }));
    // The quiet switch and the start at minute 60 that were stored at first are gone; the end at
    // minute 120 is the one difference from the defaults.
    EXPECT_EQ(prefs().current(), NoticePrefs{}.copyWith(std::nullopt, std::nullopt, 120))
        << "the change was made over the defaults shown while loading";
}

} // namespace
