/*
 * Checks immediate and scheduled system notifications against a recording platform and a clock the
 * tests move by hand. A scheduled one is given as a business day and hour, turned into an instant
 * under the current zone rules, and shown once the clock reaches it. Showing and scheduling wait
 * for the platform's initialisation, whereas cancelling does not. Platform failures must stay
 * inside the notifier. The fake clock has to be in place before a notifier is used, since it
 * decides both what is already past and when things fire.
 */
#include "core/notifications/system_notifier.h"
#include "core/time/business_time.h"
#include "core/time/clock.h"
#include "support/business_time_guard.h"
#include "support/event_loop.h"
#include "support/recording_notification_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace verallo;
using namespace std::chrono_literals;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

class SystemNotifierTest : public ::testing::Test {
protected:
    // 08:00 on the business clock with the default rules (Havana held at UTC-4).
    FakeClock clock{utc(2026, 12, 15, 12)};
    // Puts the fake clock in use for the whole fixture, so it must follow the clock and precede
    // the notifier.
    ScopedClock scopedClock{clock};
    test::BusinessTimeGuard businessTime;
    // Shared with the notifier, so that tests can set its answers and read its records, even after
    // a notifier is gone.
    std::shared_ptr<test::RecordingNotificationPlatform> platform =
        std::make_shared<test::RecordingNotificationPlatform>();
    SystemNotifier notifier{platform};

    void schedule(QDate day, int hour, int id) {
        test::await(notifier.schedule(day, hour, id, QStringLiteral("Nómina"), QStringLiteral("Pagar hoy")));
    }
    QList<int> pending() { return test::await(notifier.pendingIds()); }
    // Lets every scheduled notification fall due (they are at most a few days ahead).
    void runClock() { clock.advance(std::chrono::hours(24 * 20)); }
};

TEST_F(SystemNotifierTest, InitialisesOnceForEveryConcurrentCaller) {
    // Holds initialisation open, so that the second show arrives while the first is still waiting
    // for it.
    platform->initGate.emplace();
    auto first = SharedFuture<void>::start(notifier.show(1, QStringLiteral("a"), QStringLiteral("b")));
    auto second = SharedFuture<void>::start(notifier.show(2, QStringLiteral("c"), QStringLiteral("d")));
    EXPECT_EQ(platform->initCalls, 1);
    EXPECT_TRUE(platform->shown.empty());

    // Opening the gate must let both waiting calls finish before this returns, as the next line
    // checks them without running the event loop. The later init then finds the work done and
    // makes no second call.
    platform->initGate->complete();
    ASSERT_TRUE(first.isReady() && second.isReady());
    test::await(notifier.init());

    EXPECT_EQ(platform->initCalls, 1);
    ASSERT_EQ(platform->shown.size(), 2u);
    EXPECT_EQ(platform->shown[1].id, 2);
    EXPECT_EQ(
        platform->channel->description,
        QStringLiteral("Pagos, pedidos del catálogo, ventas de tus vendedores y productos que se acaban"));
    EXPECT_EQ(platform->channel->vibrationMs, (QList<int>{0, 250, 150, 250}));
}

TEST_F(SystemNotifierTest, NothingHappensUntilTheServiceIsReady) {
    struct Row {
        const char* name;
        bool answer;
        bool throws;
    };
    // A platform may refuse with false or throw. In the second row the answer is true, so the
    // exception alone is what keeps the notifier from being ready.
    for (const Row& row : {Row{"declined", false, false}, Row{"failed", true, true}}) {
        SCOPED_TRACE(row.name);
        auto failing = std::make_shared<test::RecordingNotificationPlatform>();
        failing->initAnswer = row.answer;
        failing->initThrows = row.throws;
        SystemNotifier unready(failing);

        test::await(unready.show(1, QStringLiteral("t"), QStringLiteral("b")));
        test::await(unready.schedule(QDate(2026, 12, 16), 9, 2, QStringLiteral("t"), QStringLiteral("b")));
        EXPECT_TRUE(test::await(unready.pendingIds()).isEmpty());
        // Goes 20 days ahead, well past the 16th, to show that the request was dropped and not
        // merely delayed.
        runClock();
        EXPECT_TRUE(failing->shown.empty());
        EXPECT_FALSE(unready.isReady());
    }
}

TEST_F(SystemNotifierTest, PendingIdsIsEmptyWithoutAnyPlatform) {
    SystemNotifier bare(nullptr);
    EXPECT_TRUE(test::await(bare.pendingIds()).isEmpty());
}

TEST_F(SystemNotifierTest, AFailingShowIsSwallowed) {
    platform->showThrows = true;
    EXPECT_NO_THROW(test::await(notifier.show(1, QStringLiteral("t"), QStringLiteral("b"))));
    // It is 08:00 on the business clock, so this falls due in an hour. The failure then happens
    // while the clock is being advanced, with no caller awaiting the notification.
    schedule(QDate(2026, 12, 15), 9, 3);
    EXPECT_NO_THROW(runClock());
}

TEST_F(SystemNotifierTest, SchedulesOnlyMomentsStillAhead) {
    struct Row {
        QDate day;
        int hour;
        std::optional<QDateTime> firesAt;
    };
    // Business time is UTC-4 here, so 09:00 on the 15th is 13:00 UTC. An hour of 24 is refused and
    // not carried over to the next day.
    const std::vector<Row> rows{
        {QDate(2026, 12, 15), 7, std::nullopt},          // already past on the business clock
        {QDate(2026, 12, 15), 8, std::nullopt},          // exactly now is not ahead
        {QDate(2026, 12, 15), 9, utc(2026, 12, 15, 13)}, // in an hour
        {QDate(2026, 12, 18), 9, utc(2026, 12, 18, 13)}, // days ahead: many re-checks on the way
        {QDate(2026, 12, 14), 23, std::nullopt},         // yesterday
        {QDate(2026, 12, 16), 24, std::nullopt},         // no such hour
        {QDate(), 9, std::nullopt},                      // no day
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.day.toString(Qt::ISODate).toStdString() + " " + std::to_string(row.hour));
        // Each row starts from the same instant with its own clock and platform, so time advanced
        // by one row cannot affect the next.
        FakeClock rowClock{utc(2026, 12, 15, 12)};
        ScopedClock scoped{rowClock};
        auto rowPlatform = std::make_shared<test::RecordingNotificationPlatform>();
        SystemNotifier rowNotifier(rowPlatform);

        test::await(rowNotifier.schedule(row.day, row.hour, 7, QStringLiteral("t"), QStringLiteral("b")));
        EXPECT_EQ(test::await(rowNotifier.pendingIds()).size(), row.firesAt ? 1 : 0);
        if (!row.firesAt)
            continue;

        // Stops one millisecond short: for 09:00 on the 15th that is 3,600,000 - 1 = 3,599,999 ms.
        // The single millisecond added afterwards must be the one that fires it.
        rowClock.advance(Millis(rowClock.now().msecsTo(*row.firesAt) - 1));
        EXPECT_TRUE(rowPlatform->shown.empty());
        rowClock.advance(1ms);
        ASSERT_EQ(rowPlatform->shown.size(), 1u);
        EXPECT_EQ(rowPlatform->shownAt[0], *row.firesAt);
        EXPECT_EQ(rowPlatform->shown[0].id, 7);
        EXPECT_TRUE(test::await(rowNotifier.pendingIds()).isEmpty());
        // Another week must not show it again.
        rowClock.advance(std::chrono::hours(24 * 7));
        EXPECT_EQ(rowPlatform->shown.size(), 1u);
    }
}

// The hour is read on the business clock of the day it falls on, wherever the business is, even when the
// clocks there change between scheduling and firing.
TEST_F(SystemNotifierTest, FiresAtTheBusinessHourAcrossAClockChange) {
    struct Row {
        const char* name;
        Json rules;
        QString zone;
        QDateTime now;
        QDate day;
        int hour;
        QDateTime firesAt;
    };
    // 05:00 UTC is midnight at UTC-5, the moment when the offset becomes UTC-4 and local time
    // jumps to 01:00.
    const qint64 change = utc(2027, 3, 14, 5).toMSecsSinceEpoch();
    // Two periods that meet exactly at the change, leaving no gap. Offsets are in minutes and
    // limits in milliseconds; the LL suffix keeps the products in 64 bits, since 90 days is
    // 7,776,000,000 ms.
    const Json havanaRules = Json::array({
        {{"tz", "America/Havana"},
         {"from_ms", change - 90LL * 86'400'000},
         {"until_ms", change},
         {"offset_min", -300}},
        {{"tz", "America/Havana"},
         {"from_ms", change},
         {"until_ms", change + 200LL * 86'400'000},
         {"offset_min", -240}},
    });
    // In Havana, 09:00 is 14:00 UTC on the 13th at -300 minutes, but 13:00 UTC on the 15th at
    // -240. With no server rules the zone database decides: Madrid goes from UTC+1 to UTC+2 on 28
    // March 2027, so 20:00 on the 27th is 19:00 UTC and 09:00 on the 29th is 07:00 UTC.
    const std::vector<Row> rows{
        {"server rules, before the change", havanaRules, QStringLiteral("America/Havana"),
         utc(2027, 3, 13, 12), QDate(2027, 3, 13), 9, utc(2027, 3, 13, 14)},
        {"server rules, after the change", havanaRules, QStringLiteral("America/Havana"),
         utc(2027, 3, 13, 12), QDate(2027, 3, 15), 9, utc(2027, 3, 15, 13)},
        {"zone database, before the change", Json::array(), QStringLiteral("Europe/Madrid"),
         utc(2027, 3, 27, 12), QDate(2027, 3, 27), 20, utc(2027, 3, 27, 19)},
        {"zone database, after the change", Json::array(), QStringLiteral("Europe/Madrid"),
         utc(2027, 3, 27, 12), QDate(2027, 3, 29), 9, utc(2027, 3, 29, 7)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::BusinessTimeGuard rowTime;
        applyBusinessTimeZone(row.rules, row.zone);
        // Makes sure the zone was accepted before its times are judged.
        ASSERT_EQ(businessZone(), row.zone);
        FakeClock rowClock{row.now};
        ScopedClock scoped{rowClock};
        auto rowPlatform = std::make_shared<test::RecordingNotificationPlatform>();
        SystemNotifier rowNotifier(rowPlatform);

        test::await(rowNotifier.schedule(row.day, row.hour, 1, QStringLiteral("t"), QStringLiteral("b")));
        // Five days is enough for the latest row, which fires less than two days after its start.
        rowClock.advance(std::chrono::hours(24 * 5));

        ASSERT_EQ(rowPlatform->shownAt.size(), 1u);
        EXPECT_EQ(rowPlatform->shownAt[0], row.firesAt);
    }
}

TEST_F(SystemNotifierTest, RescheduleReplacesAndCancelRemoves) {
    schedule(QDate(2026, 12, 16), 9, 1);
    schedule(QDate(2026, 12, 16), 10, 2);
    // Reuses id 1 with a later hour. The 09:00 request must vanish, leaving one notification at
    // 11:00, which is 15:00 UTC.
    schedule(QDate(2026, 12, 16), 11, 1);
    EXPECT_EQ(pending(), (QList<int>{1, 2}));

    notifier.cancel(2);
    EXPECT_EQ(pending(), (QList<int>{1}));
    // Just id 2 is listed, so replacing id 1 sent no cancellation to the platform.
    EXPECT_EQ(platform->cancelled, std::vector<int>{2});

    runClock();
    ASSERT_EQ(platform->shown.size(), 1u);
    EXPECT_EQ(platform->shown[0].id, 1);
    EXPECT_EQ(platform->shownAt[0], utc(2026, 12, 16, 15));
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(SystemNotifierTest, CancelNeedsNoInitialisation) {
    // The platform may still be showing a notification under this id, so the call is passed on
    // even though nothing is scheduled or initialised.
    notifier.cancel(5);
    EXPECT_EQ(platform->cancelled, std::vector<int>{5});
    EXPECT_EQ(platform->initCalls, 0);
}

TEST_F(SystemNotifierTest, PermissionAnswersFallBackAsDocumented) {
    struct Row {
        std::optional<bool> answer;
        bool throws;
        bool allowed;   // notificationsAllowed
        bool requested; // requestPermission
    };
    // No answer counts as yes for both questions. A failure is treated differently: a failed query
    // still means allowed, while a failed request means not granted.
    const std::vector<Row> rows{
        {true, false, true, true},
        {false, false, false, false},
        {std::nullopt, false, true, true}, // cannot tell / no answer
        {true, true, true, false},         // the query fails / the request fails
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.answer.value_or(2)) + (row.throws ? " throws" : ""));
        platform->allowedAnswer = platform->permissionAnswer = row.answer;
        platform->allowedThrows = platform->permissionThrows = row.throws;
        EXPECT_EQ(test::await(notifier.notificationsAllowed()), row.allowed);
        EXPECT_EQ(test::await(notifier.requestPermission()), row.requested);
    }
}

TEST_F(SystemNotifierTest, ATapHandsThePayloadToTheTarget) {
    std::vector<QString> opened;
    // The target is set before init here, and the payload must reach it unchanged.
    notifier.setTapTarget([&](const QString& route) { opened.push_back(route); });
    test::await(notifier.init());
    platform->tap(QStringLiteral("/mas/pedidos"));
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/mas/pedidos")});
}

TEST_F(SystemNotifierTest, ATapAfterTheNotifierIsGoneIsHarmless) {
    auto shortLived = std::make_unique<SystemNotifier>(platform);
    bool reached = false;
    shortLived->setTapTarget([&](const QString&) { reached = true; });
    test::await(shortLived->init());
    // The platform outlives the notifier and may still hold its tap handler, so that handler must
    // not reach into the destroyed object or call its target.
    shortLived.reset();
    platform->tap(QStringLiteral("/mas/pedidos"));
    EXPECT_FALSE(reached);
}

} // namespace
