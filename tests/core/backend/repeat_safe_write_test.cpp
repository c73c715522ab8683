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
    bool holds = false;
    bool readable = true;
    int sends = 0;
    int reads = 0;
};

QCoro::Task<int> send(Server* server, bool commitThenLose) {
    ++server->sends;
    server->holds = true;
    if (commitThenLose)
        throw TransportException(QStringLiteral("dropped"));
    co_return 7;
}

QCoro::Task<std::optional<int>> find(Server* server) {
    ++server->reads;
    if (!server->readable)
        throw TransportException(QStringLiteral("offline"));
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
    EXPECT_TRUE(write.isUnknown());
    // Still unreadable: nothing is sent again.
    EXPECT_THROW(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })),
                 TransportException);
    EXPECT_EQ(server.sends, 1);
    server.readable = true;
    EXPECT_EQ(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 1);
    EXPECT_FALSE(write.isUnknown());
}

TEST(RepeatSafeWrite, ARefusalIsNotReadBackAndAWriteNeverMadeIsSentAgain) {
    Server server;
    RepeatSafeWrite<int> write;
    const auto refuse = [&]() -> QCoro::Task<int> {
        ++server.sends;
        throw PostgrestException(QStringLiteral("NAME_REQUIRED"), QStringLiteral("400"));
        co_return 0;
    };
    EXPECT_THROW(await(write.run(refuse, [&] { return find(&server); })), PostgrestException);
    EXPECT_EQ(server.reads, 0);
    // Lost before the server took it: read back, not there, so the failure stands and a retry sends.
    const auto lose = [&]() -> QCoro::Task<int> {
        ++server.sends;
        throw TransportException(QStringLiteral("no route"));
        co_return 0;
    };
    EXPECT_THROW(await(write.run(lose, [&] { return find(&server); })), TransportException);
    EXPECT_EQ(server.reads, 1);
    EXPECT_FALSE(write.isUnknown());
    EXPECT_EQ(await(write.run([&] { return send(&server, false); }, [&] { return find(&server); })), 7);
    EXPECT_EQ(server.sends, 3);
}

} // namespace
