/*
 * Tests a write that can be repeated without being applied twice when its answer is lost. run gets
 * two callbacks, one that sends and one that reads back: after a lost answer it reads first,
 * returns the value if found, and otherwise sends once more, except after a time-out. When the
 * outcome is still open, the object remembers this, and the next run on it begins with the read.
 * The Server struct counts sends and reads, which is how the tests tell these paths apart.
 */
#include "core/backend/backend_errors.h"
#include "core/backend/repeat_safe_write.h"
#include "core/errors.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <optional>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(RepeatSafeWrite, OnlyALostAnswerMayHideAWriteThatWentThrough) {
    // The status alone does not decide: a bare 502 leaves the outcome open, while a 500 carrying
    // the named refusal SALE_NOT_COMPLETED is a definite no.
    const struct {
        const char* name;
        std::exception_ptr error;
        bool mayHaveBeenApplied;
    } rows[] = {
        {"no connection", std::make_exception_ptr(TransportException(QStringLiteral("closed"))), true},
        {"past its time", std::make_exception_ptr(TimeoutException(QStringLiteral("rpc"))), true},
        {"an answer that does not read", std::make_exception_ptr(FormatException(QStringLiteral("<html>"))),
         true},
        {"a gateway's 502",
         std::make_exception_ptr(PostgrestException(QStringLiteral("Bad Gateway"), QStringLiteral("502"))),
         true},
        {"a business refusal",
         std::make_exception_ptr(PostgrestException(QStringLiteral("NAME_REQUIRED"), QStringLiteral("400"))),
         false},
        {"a business refusal on a 500",
         std::make_exception_ptr(
             PostgrestException(QStringLiteral("SALE_NOT_COMPLETED"), QStringLiteral("500"))),
         false},
        {"a database refusal",
         std::make_exception_ptr(PostgrestException(QStringLiteral("duplicate"), QStringLiteral("23505"))),
         false},
        {"a 403",
         std::make_exception_ptr(PostgrestException(QStringLiteral("denied"), QStringLiteral("403"))), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mayHaveBeenApplied(row.error), row.mayHaveBeenApplied);
    }
}

// The server as these tests see it: whether it holds the write, and whether it can be read now.
struct Server {
    // Set by a send that commits and consulted by find; it is independent of readable, so a write
    // can be stored and still be impossible to confirm.
    bool holds = false;
    bool readable = true;
    int sends = 0;
    int reads = 0;
};

QCoro::Task<int> send(Server* server, bool commitThenLose) {
    ++server->sends;
    // Committed before the possible throw, so a loss here means the answer was lost and not the
    // write.
    server->holds = true;
    if (commitThenLose)
        throw TransportException(QStringLiteral("dropped"));
    co_return 7;
}

QCoro::Task<std::optional<int>> find(Server* server) {
    ++server->reads;
    if (!server->readable)
        throw TransportException(QStringLiteral("offline"));
    // Nullopt means the server was read and lacks the write; a failed read throws instead, and the
    // two lead to different outcomes.
    co_return server->holds ? std::optional<int>(7) : std::nullopt;
}

TEST(RepeatSafeWrite, ALostAnswerIsReadBackBeforeItIsBelievedLost) {
    Server server;
    RepeatSafeWrite<int> write;
    EXPECT_EQ(await(write.run([&] { return send(&server, true); }, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 1);
    EXPECT_EQ(server.reads, 1);
    EXPECT_FALSE(write.isUnknown());
}

// The reading back fails too: the next press reads first and sends nothing when the server has it.
TEST(RepeatSafeWrite, AnOutcomeStillUnknownIsReadBackBeforeTheNextSend) {
    Server server;
    server.readable = false;
    RepeatSafeWrite<int> write;
    EXPECT_THROW(await(write.run([&] { return send(&server, true); }, [&] { return find(&server); })),
                 TransportException);
    // The same write object is used for all three runs because it carries the unknown state
    // between them.
    EXPECT_TRUE(write.isUnknown());
    // Still unreadable: nothing is sent again.
    EXPECT_THROW(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })),
                 TransportException);
    EXPECT_EQ(server.sends, 1);
    server.readable = true;
    // The read finds the write from the first run, so the send callback, which would succeed, is
    // not called.
    EXPECT_EQ(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 1);
    EXPECT_FALSE(write.isUnknown());
}

TEST(RepeatSafeWrite, ARefusalIsNotReadBackAndAWriteNeverMadeIsSentAgainOnce) {
    Server server;
    RepeatSafeWrite<int> write;
    const auto refuse = [&]() -> QCoro::Task<int> {
        ++server.sends;
        throw PostgrestException(QStringLiteral("NAME_REQUIRED"), QStringLiteral("400"));
        // Not reached, but a co_return is what makes this lambda a coroutine; without one the
        // throw would leave the call itself and not the awaited task.
        co_return 0;
    };
    EXPECT_THROW(await(write.run(refuse, [&] { return find(&server); })), PostgrestException);
    EXPECT_EQ(server.reads, 0);
    EXPECT_FALSE(write.isUnknown());

    // Lost before the server took it (a stale connection): read back, not there, sent again at once.
    int losses = 1;
    const auto loseThenSend = [&]() -> QCoro::Task<int> {
        // Only the first call fails; it counts a send but leaves holds false, as for a request
        // that never arrived.
        if (losses-- > 0) {
            ++server.sends;
            throw TransportException(QStringLiteral("QIODevice::seek: The device is sequential"));
        }
        co_return co_await send(&server, false);
    };
    EXPECT_EQ(await(write.run(loseThenSend, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 3);
    EXPECT_EQ(server.reads, 1);
    EXPECT_FALSE(write.isUnknown());
}

// The line is down: the write is sent twice at most, and the next press reads back before it sends.
TEST(RepeatSafeWrite, AWriteLostTwiceIsLeftUnknownAndReadBackFirst) {
    Server server;
    RepeatSafeWrite<int> write;
    const auto lose = [&]() -> QCoro::Task<int> {
        ++server.sends;
        throw TransportException(QStringLiteral("no route"));
        co_return 0;
    };
    EXPECT_THROW(await(write.run(lose, [&] { return find(&server); })), TransportException);
    // Send, lose, read and find nothing, send again, lose again: there is no second read, and the
    // loss is passed on.
    EXPECT_EQ(server.sends, 2);
    EXPECT_EQ(server.reads, 1);
    EXPECT_TRUE(write.isUnknown());
    // This run reads first, finds nothing, and only then sends: sends goes from 2 to 3 and reads
    // from 1 to 2.
    EXPECT_EQ(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 3);
    EXPECT_EQ(server.reads, 2);
    EXPECT_FALSE(write.isUnknown());
}

// A request past its time may still be running on the server: it is never sent again behind the user's back.
TEST(RepeatSafeWrite, ATimeOutIsReadBackAtOnceOrLeftToTheNextPressButNeverSentAgain) {
    const auto timeOut = [](Server* server, bool applied) -> QCoro::Task<int> {
        ++server->sends;
        // Sets whether the server had taken the write by the time the caller gave up.
        server->holds = applied;
        throw TimeoutException(QStringLiteral("rpc"));
        co_return 0;
    };
    const struct {
        const char* name;
        AfterTimeOut afterTimeOut;
        bool applied;
        bool succeeds;
        int reads;
    } rows[] = {
        {"read back and found", AfterTimeOut::readBack, true, true, 1},
        {"read back, not there yet", AfterTimeOut::readBack, false, false, 1},
        {"left to the next press", AfterTimeOut::leaveUnknown, true, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Server server;
        // readBack reads at once after a time-out; leaveUnknown skips that and leaves the question
        // to the next run.
        RepeatSafeWrite<int> write(row.afterTimeOut);
        const auto first = [&] { return timeOut(&server, row.applied); };
        if (row.succeeds) {
            EXPECT_EQ(await(write.run(first, [&] { return find(&server); })), 7);
            EXPECT_FALSE(write.isUnknown());
        } else {
            EXPECT_THROW(await(write.run(first, [&] { return find(&server); })), TimeoutException);
            EXPECT_TRUE(write.isUnknown());
        }
        // One send in each row: even a read that finds nothing does not lead to a repeat, unlike
        // after a lost connection.
        EXPECT_EQ(server.sends, 1);
        EXPECT_EQ(server.reads, row.reads);
    }
    // The next press finds the late write and sends nothing.
    Server server;
    RepeatSafeWrite<int> write(AfterTimeOut::leaveUnknown);
    EXPECT_THROW(await(write.run([&] { return timeOut(&server, true); }, [&] { return find(&server); })),
                 TimeoutException);
    EXPECT_EQ(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 1);
    EXPECT_FALSE(write.isUnknown());
}

} // namespace
