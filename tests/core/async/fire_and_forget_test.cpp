/*
 * Checks that a task started with fireAndForget, whose caller waits for no result, still leaves a
 * trace in the log when it fails, and that the trace omits what the error quotes. LogCapture takes
 * the place of the Qt message handler for one test and gathers the lines, while the test turns the
 * event loop until the line or flag it waits for appears. The last test hands errors straight to
 * errorLogText, with no task or log between.
 */
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "support/event_loop.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace verallo::test {
namespace {

// Collects what is logged while it lives.
class LogCapture {
public:
    LogCapture() {
        // The list is static and outlives each capture, so lines left by an earlier test have to
        // go before the handler is installed.
        lines().clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                // qInstallMessageHandler takes a plain function pointer, so this lambda can
                // capture nothing and reaches the list through the static lines().
                lines() << QStringLiteral("%1: %2").arg(QLatin1String(context.category), text);
            });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous;
};

QCoro::Task<> failing(std::exception_ptr error) {
    // Suspends once, so the error is thrown when the event loop resumes the task and not inside
    // the call that started it.
    co_await appClock().sleep(Millis(1));
    std::rethrow_exception(error);
}

TEST(FireAndForget, WhatEscapesTheTaskIsLoggedWithoutTheTextItQuotes) {
    LogCapture capture;
    fireAndForget(failing(std::make_exception_ptr(FormatException(QStringLiteral("Rate is not an object"),
                                                                  QStringLiteral("secret body")))),
                  lcSync(), "a rate refresh");
    ASSERT_TRUE(runUntil([] { return !LogCapture::lines().isEmpty(); }));
    const QString line = LogCapture::lines().join('\n');
    EXPECT_TRUE(line.startsWith(QLatin1String("verallo.sync: a rate refresh failed:"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("Rate is not an object")));
    EXPECT_FALSE(line.contains(QLatin1String("secret body")));
}

TEST(FireAndForget, ATaskThatEndsWellLogsNothing) {
    LogCapture capture;
    bool ran = false;
    // The closure needs a name: the coroutine reaches ran through it after the sleep, and a
    // temporary closure would be gone by then.
    auto task = [&ran]() -> QCoro::Task<> {
        co_await appClock().sleep(Millis(1));
        ran = true;
    };
    fireAndForget(task(), lcSync(), "nothing");
    ASSERT_TRUE(runUntil([&] { return ran; }));
    // ran is set just before the coroutine ends, so one more turn lets a late log line arrive
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST(ErrorLogText, KeepsTheKindAndMessageButNotWhatTheErrorQuotes) {
    struct Row {
        const char* name;
        std::exception_ptr error;
        const char* kept;
        const char* dropped;
    };
    const Json badJson = Json::parse("{\"token\": \"abc", nullptr, false);
    // The parser's own message quotes the input it read last, here abc, so this row needs the real
    // exception and not a made-up one.
    std::exception_ptr parseError;
    try {
        (void)Json::parse("{\"token\": \"abc");
    } catch (...) {
        parseError = std::current_exception();
    }
    const std::vector<Row> rows = {
        {"format",
         std::make_exception_ptr(FormatException("Session without a text", "{\"access_token\":\"t0k\"}")),
         "Session without a text", "t0k"},
        {"procedure",
         std::make_exception_ptr(PostgrestException("INSUFFICIENT_STOCK", "P0001", Json("card 4111"),
                                                    QStringLiteral("customer Ana"))),
         "INSUFFICIENT_STOCK", "4111"},
        {"json", parseError, "JSON error", "abc"},
    };
    EXPECT_TRUE(badJson.is_discarded());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = errorLogText(row.error);
        EXPECT_TRUE(text.contains(QLatin1String(row.kept))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(row.dropped))) << text.toStdString();
    }
}

} // namespace
} // namespace verallo::test
