/*
 * Covers the feedback prompt from counting sales to storing the answer. Counting and answering
 * write two keys in the local database, review_sales_count and review_state, and whether to ask
 * follows from those two and the current time. The provider keeps its result until it is
 * invalidated, so a new answer shows there after an invalidation.
 */
#include "features/account/review_prompt.h"

#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "core/time/local_micros.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(ReviewPrompt, EachSaleAddsOneAndAnUnreadableCountStartsAgain) {
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    const QString key = QStringLiteral("review_sales_count");
    struct Case {
        std::optional<const char*> stored;
        const char* counted;
    };
    // Text that is no number, a negative number and an empty value are treated like no count at
    // all, so the sale being counted becomes the first.
    const Case cases[] = {{std::nullopt, "1"}, {"7", "8"}, {"siete", "1"}, {"-3", "1"}, {"", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        await(db->wipeAll());
        if (c.stored)
            await(db->setValue(key, QString::fromUtf8(*c.stored)));
        await(countSaleForReview(db));
        EXPECT_EQ(await(db->getValue(key)), QString::fromUtf8(c.counted));
    }

    // Two sales confirmed together both count.
    await(db->wipeAll());
    // Both are started before either is awaited. If reading and writing were separate steps, both
    // could read nothing and store 1, losing a sale.
    auto first = SharedFuture<void>::start(countSaleForReview(db));
    auto second = SharedFuture<void>::start(countSaleForReview(db));
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(await(db->getValue(key)), QStringLiteral("2"));
    await(db->close());
}

TEST(ReviewPrompt, AsksAfterTheTenthSaleUnlessAnsweredForGoodOrForLater) {
    const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    const QString tomorrow = QStringLiteral("later:") + now.addDays(1).toString(Qt::ISODateWithMs);
    const QString yesterday = QStringLiteral("later:") + now.addDays(-1).toString(Qt::ISODateWithMs);
    struct Case {
        const char* name;
        int count;
        std::optional<QString> state;
        bool asks;
    };
    // The count is a condition of its own: nine sales do not ask even when the delay is over. From
    // ten on, just "done" or a readable future time holds the question back; a state that cannot
    // be understood does not.
    const Case cases[] = {
        {"nine sales", 9, std::nullopt, false},
        {"ten sales", 10, std::nullopt, true},
        {"answered for good", 50, QStringLiteral("done"), false},
        {"later, not yet", 50, tomorrow, false},
        {"later, time has come", 50, yesterday, true},
        {"later, unreadable", 50, QStringLiteral("later:pronto"), true},
        {"another state", 50, QStringLiteral("quizas"), true},
        {"later, but too few sales", 9, yesterday, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shouldAskFeedback(now, c.count, c.state), c.asks);
    }
}

TEST(ReviewPrompt, AnAnswerIsStoredAndTheProviderFollowsIt) {
    QTemporaryDir folder;
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC));
    ScopedClock scoped(clock);
    auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    // Twelve is past the threshold of ten, so from here the stored state and the time decide.
    await(db->setValue(QStringLiteral("review_sales_count"), QStringLiteral("12")));
    ProviderContainer container({databaseProvider.overrideWithValue(db)});
    EXPECT_TRUE(await(container.readFuture(feedbackPromptProvider).task()));

    await(answerFeedbackPrompt(db, true));
    const std::optional<QString> later = await(db->getValue(QStringLiteral("review_state")));
    ASSERT_TRUE(later && later->startsWith(QStringLiteral("later:")));
    // Seven days ahead, written as a local time without a zone.
    EXPECT_EQ(parseIsoMicros(later->mid(6)), clock.nowMicros() + qint64(604800) * 1000000);
    EXPECT_FALSE(later->endsWith(QLatin1Char('Z')));
    container.invalidate(feedbackPromptProvider);
    EXPECT_FALSE(await(container.readFuture(feedbackPromptProvider).task()));
    // Seven days bring the clock exactly to the stored moment, which already counts as due.
    clock.advance(std::chrono::hours(24 * 7));
    EXPECT_TRUE(await(loadShouldAskFeedback(db)));

    await(answerFeedbackPrompt(db, false));
    EXPECT_EQ(await(db->getValue(QStringLiteral("review_state"))), QStringLiteral("done"));
    // The container uses the database, so it is disposed before the database is closed.
    container.dispose();
    await(db->close());
}

} // namespace
