/*
 * Exercises the realtime hub against the backend's rooms: one shared connection per business,
 * hand-out of events, retries and shutdown. The first listener opens a room and cancelling the
 * last one closes it. The clock moves only when a test advances it, while sockets run on the event
 * loop, so tests wait for a state with runUntil and then advance by the exact pending delay. The
 * last two tests replace one end, with a hand-completed connection and with a server that stays
 * silent.
 */
#include "core/backend/realtime_hub.h"

#include "backend_fixture.h"
#include "support/backend/demo_shop.h"
#include "support/backend/realtime_rooms.h"

#include <QTcpServer>

#include <vector>

namespace verallo::test {
namespace {

// A business id that needs encoding in the room address.
const QString kBiz = QStringLiteral("b 1&2");

class RealtimeHubTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A room takes the business's members only.
        addMember(backend, kBiz, userId, "seller");
    }

    RealtimeRooms& rooms() { return backend.realtime(); }
    RealtimeHub& hub() { return client->realtime(); }

    // The vector is captured by reference and must outlive the subscription, so tests declare it
    // before the handle.
    CancelHandle record(std::vector<RealtimeEvent>& into) {
        return hub().listen(kBiz, [&into](const RealtimeEvent& event) { into.push_back(event); });
    }

    // Both ends hold the connection: the client pings, and nothing else is pending on the clock.
    [[nodiscard]] bool connected() {
        // 25000 ms is the ping interval. A live socket alone is not enough: a shorter timer still
        // pending, such as the 15-second handshake limit, keeps this false.
        return runUntil(
            [&] { return rooms().connectionCount(kBiz) == 1 && clock.msUntilNextTimer() == 25000; });
    }

    // The room sleeps before its next attempt, and the backend has seen `attempts` handshakes.
    [[nodiscard]] bool waitsFor(qint64 ms, int attempts) {
        // Delays run on the fake clock, so the pending value can be compared exactly and does not
        // shrink while the event loop runs.
        return runUntil([&] { return rooms().attempts() == attempts && clock.msUntilNextTimer() == ms; });
    }
};

TEST_F(RealtimeHubTest, EventsReachEveryListenerOverOneConnection) {
    const ApiSession session = signIn();
    std::vector<RealtimeEvent> first, second;
    auto a = record(first);
    auto b = record(second);
    ASSERT_TRUE(connected());
    EXPECT_EQ(rooms().attempts(), 1);
    EXPECT_EQ(rooms().lastToken(), session.accessToken);

    rooms().push(kBiz, Json{{"t", "products"}, {"table", "products"}, {"row", {{"id", "p1"}}}});
    ASSERT_TRUE(runUntil([&] { return first.size() == 1 && second.size() == 1; }));
    EXPECT_EQ(second[0].type, QStringLiteral("products"));
    EXPECT_EQ(second[0].table, QStringLiteral("products"));
    EXPECT_EQ(second[0].row, (Json{{"id", "p1"}}));

    a.cancel();
    rooms().push(kBiz, Json{{"t", "alert"}, {"table", "sales"}});
    ASSERT_TRUE(runUntil([&] { return second.size() == 2; }));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(rooms().connectionCount(kBiz), 1);

    b.cancel();
    // The room is gone from the hub at once, but the socket needs the event loop to close, hence
    // the wait below.
    EXPECT_FALSE(hub().hasRoom(kBiz));
    ASSERT_TRUE(runUntil([&] { return rooms().connectionCount() == 0; }));
    // No ping or retry timer may outlive the room.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A later listener gets a new room.
    auto c = record(first);
    ASSERT_TRUE(connected());
    EXPECT_EQ(rooms().attempts(), 2);
}

TEST_F(RealtimeHubTest, FramesThatAreNotEventsAreSkipped) {
    signIn();
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);
    ASSERT_TRUE(connected());

    for (const char* text : {"not json", "[1,2]", R"({"table":"sales"})", R"({"t":5})"})
        rooms().pushText(kBiz, QString::fromUtf8(text));
    // A binary frame is skipped even though its bytes would parse as an event.
    rooms().pushBinary(kBiz, R"({"t":"products"})");
    rooms().pushText(QStringLiteral("another business"), QStringLiteral(R"({"t":"products"})"));
    rooms().push(kBiz, Json{{"t", "alert"}, {"table", "catalog_orders"}, {"row", "not an object"}});

    // Frames arrive in order, so the last one coming in means the others were handled.
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, QStringLiteral("alert"));
    EXPECT_EQ(events[0].table, QStringLiteral("catalog_orders"));
    EXPECT_FALSE(events[0].row.has_value());
    EXPECT_EQ(rooms().connectionCount(kBiz), 1);
}

TEST_F(RealtimeHubTest, AbsurdFramesAreRefusedWithoutHarm) {
    signIn();
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);
    ASSERT_TRUE(connected());

    // Nested far too deep to build: skipped, the connection stays.
    const QString deep = QStringLiteral(R"({"t":"products","row":{"x":)") +
                         QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')) +
                         QStringLiteral("}}");
    // The brackets balance, so the depth of 100000 is what gets it skipped, not broken syntax.
    rooms().pushText(kBiz, deep);
    rooms().push(kBiz, Json{{"t", "alert"}});
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, QStringLiteral("alert"));
    EXPECT_EQ(rooms().attempts(), 1);

    // Larger than any event: the connection ends before the frame is held whole, and the room comes back.
    rooms().pushText(kBiz, QStringLiteral(R"({"t":"products","pad":")") +
                               QString(int(kMaxRealtimeFrame) + 1, QLatin1Char('x')) + QStringLiteral("\"}"));
    ASSERT_TRUE(waitsFor(3000, 1));
    EXPECT_EQ(events.size(), 1u);
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(connected());
    rooms().push(kBiz, Json{{"t", "products"}});
    ASSERT_TRUE(runUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].type, QStringLiteral("products"));
}

TEST_F(RealtimeHubTest, ListenersSeeTheListOfWhenTheEventArrived) {
    signIn();
    int thrower = 0;
    std::vector<RealtimeEvent> later;
    // Declared before the throwing listener so that its callback can cancel it; the real handle is
    // assigned afterwards.
    CancelHandle laterSubscription;
    auto throwing = hub().listen(kBiz, [&](const RealtimeEvent&) {
        ++thrower;
        // Removing a listener during the hand-out does not take this event from it.
        if (thrower == 2)
            laterSubscription.cancel();
        // Thrown on each event: neither the other listener nor the connection may suffer from it.
        throw std::runtime_error("listener fault");
    });
    laterSubscription = record(later);
    ASSERT_TRUE(connected());

    for (int i = 0; i < 3; ++i)
        rooms().push(kBiz, Json{{"t", "products"}});
    ASSERT_TRUE(runUntil([&] { return thrower == 3; }));
    // Events 1 and 2 arrive; the cancel happens during event 2, whose listener list was already
    // fixed, so only event 3 is missed.
    EXPECT_EQ(later.size(), 2u);
    EXPECT_EQ(rooms().connectionCount(kBiz), 1);
    EXPECT_EQ(rooms().attempts(), 1);
}

TEST_F(RealtimeHubTest, UnreachableServerIsRetriedWithGrowingDelays) {
    signIn();
    rooms().setRefusing(true);
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);

    // The delay doubles from 3000 up to a ceiling of 60000: after 48000 the next would be 96000,
    // so it is held at 60000 and stays there.
    const std::vector<qint64> waits{3000, 6000, 12000, 24000, 48000, 60000, 60000};
    for (size_t i = 0; i < waits.size(); ++i) {
        ASSERT_TRUE(waitsFor(waits[i], static_cast<int>(i) + 1)) << "attempt " << i + 1;
        clock.advance(Millis(waits[i]));
    }
    rooms().setRefusing(false);
    ASSERT_TRUE(connected());
    EXPECT_EQ(rooms().attempts(), 8);
}

TEST_F(RealtimeHubTest, OnlyAConnectionThatEndedResetsTheDelay) {
    signIn();
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);
    ASSERT_TRUE(connected());

    rooms().dropAll();
    ASSERT_TRUE(waitsFor(3000, 1));
    rooms().setRefusing(true);
    clock.advance(Millis(3000));
    // A refused attempt never became a connection, so the delay goes on growing from 3000 to 6000
    // and then 12000.
    ASSERT_TRUE(waitsFor(6000, 2));
    clock.advance(Millis(6000));
    ASSERT_TRUE(waitsFor(12000, 3));

    rooms().setRefusing(false);
    clock.advance(Millis(12000));
    ASSERT_TRUE(connected());
    rooms().dropAll();
    // Attempt 4 connected, which clears the earlier growth: the wait is 3000 and not 24000.
    ASSERT_TRUE(waitsFor(3000, 4));
    clock.advance(Millis(3000));
    ASSERT_TRUE(connected());
    EXPECT_EQ(rooms().attempts(), 5);
}

TEST_F(RealtimeHubTest, SignedOutRoomWaitsAndRetries) {
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);
    // Without a session no handshake reaches the backend, so attempts stays 0, yet the delay grows
    // as after a refusal.
    ASSERT_TRUE(waitsFor(3000, 0));
    clock.advance(Millis(3000));
    ASSERT_TRUE(waitsFor(6000, 0));

    signIn();
    clock.advance(Millis(6000));
    ASSERT_TRUE(connected());
    EXPECT_EQ(rooms().attempts(), 1);
}

TEST_F(RealtimeHubTest, LastListenerLeavingWhileWaitingStopsTheRoom) {
    signIn();
    rooms().setRefusing(true);
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);
    ASSERT_TRUE(waitsFor(3000, 1));

    subscription.cancel();
    EXPECT_FALSE(hub().hasRoom(kBiz));
    // Cancelling must also drop the retry timer, or the room would try again later with nobody
    // listening.
    EXPECT_EQ(clock.pendingTimers(), 0);
    rooms().setRefusing(false);
    // Twice the longest delay, so a forgotten retry would have come due.
    clock.advance(Millis(120000));
    spinEvents();
    EXPECT_EQ(rooms().attempts(), 1);
}

TEST_F(RealtimeHubTest, ClosingTheClientEndsOpenRooms) {
    signIn();
    std::vector<RealtimeEvent> events;
    auto subscription = record(events);
    ASSERT_TRUE(connected());
    client.reset();
    ASSERT_TRUE(runUntil([&] { return rooms().connectionCount() == 0; }));
    // The handle outlives the client and its hub; cancelling it now must be harmless.
    subscription.cancel();
    EXPECT_EQ(clock.pendingTimers(), 0);
}

class ClosableSocket : public RealtimeSocket {
public:
    bool closed = false;
    QCoro::Task<std::optional<QString>> nextMessage() override { co_return std::nullopt; }
    // Only records the call, so the test can see that the hub closed a socket it no longer wanted.
    void close() override { closed = true; }
};

TEST_F(RealtimeHubTest, AConnectionThatOpensAfterTheRoomStoppedIsClosed) {
    const ApiSession session = signIn();
    // Lets the test decide when the connection opens, so the listener can leave while it is still
    // under way.
    Promise<std::shared_ptr<RealtimeSocket>> opening;
    std::vector<std::pair<QUrl, RealtimeHeaders>> calls;
    RealtimeHub slowHub(*client, [&](QUrl address, RealtimeHeaders headers) {
        calls.emplace_back(address, headers);
        return opening.future().task();
    });
    auto subscription = slowHub.listen(QStringLiteral("b1"), [](const RealtimeEvent&) {});
    ASSERT_TRUE(runUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0].first, slowHub.roomAddress(QStringLiteral("b1")));
    EXPECT_EQ(calls[0].second,
              (RealtimeHeaders{{"authorization", "Bearer " + session.accessToken.toUtf8()}}));

    subscription.cancel();
    EXPECT_FALSE(slowHub.hasRoom(QStringLiteral("b1")));
    auto socket = std::make_shared<ClosableSocket>();
    opening.complete(socket);
    // The test runs no event loop between complete and this check, so the late socket has to be
    // closed as soon as it is handed over.
    EXPECT_TRUE(socket->closed);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(RealtimeHubTest, HandshakeWithoutAnswerTimesOutAfter15Seconds) {
    // Accepts the TCP connection and never answers the handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto opening = SharedFuture<std::shared_ptr<RealtimeSocket>>::start(
        connectIoSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(silent.serverPort())), {}));
    // The clock moves only after the TCP connection has arrived, so the time-out measured is that
    // of the handshake.
    ASSERT_TRUE(runUntil([&] { return silent.hasPendingConnections(); }));
    clock.advance(Millis(14999));
    spinEvents();
    // One millisecond short of 15000 the attempt must still be open, which pins the limit exactly.
    EXPECT_FALSE(opening.isReady());
    clock.advance(Millis(1));
    ASSERT_TRUE(opening.isReady());
    EXPECT_THROW(opening.result(), TimeoutException);
}

} // namespace
} // namespace verallo::test
